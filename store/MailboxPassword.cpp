#include "store/MailboxPassword.h"

#include "platform/base/SodiumReady.h"
#include "platform/kxhelp/kxhelp.h"

#include <algorithm>

namespace {

std::string HashTouchTone(const std::string& touchTone)
{
    if (touchTone.empty() || !kx::SodiumReady())
        return {};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, touchTone.data(), touchTone.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return hash;
}

// One pass of the file scramble over the bytes, forward (scramble) or backward (unscramble): a
// byte is combined with its right neighbour (the first byte for the last one) only when the two
// differ, so no zero byte can appear and the backward pass undoes the forward one.
void ScramblePass(std::string& text, bool forward)
{
    const std::size_t n = text.size();
    if (n == 0)
        return;
    auto step = [&](std::size_t j) {
        const char b = j + 1 < n ? text[j + 1] : text[0];
        if (text[j] != b)
            text[j] = static_cast<char>(text[j] ^ b);
    };
    if (forward) {
        for (std::size_t j = 0; j < n; ++j)
            step(j);
    } else {
        for (std::size_t j = n; j-- > 0;)
            step(j);
    }
}

} // namespace

bool IsPasswordLongEnough(const std::string& typed)
{
    const std::size_t digits = kxhelpTranslatePasswordString(typed).size();
    return typed.empty() || digits >= kShortestPassword;
}

std::string MakePasswordHash(const std::string& typed)
{
    return HashTouchTone(kxhelpTranslatePasswordString(typed));
}

bool IsPasswordHash(const std::string& stored)
{
    return stored.starts_with("$argon2");
}

bool ComparePassword(const std::string& stored, const std::string& typed)
{
    const std::string touchTone = kxhelpTranslatePasswordString(typed);
    // No password set: only a code without touch-tone characters matches, as it always did.
    if (stored.empty())
        return touchTone.empty();
    if (!IsPasswordHash(stored) || !kx::SodiumReady())
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), touchTone.data(), touchTone.size()) == 0;
}

std::string PasswordHashFromOldForm(const std::string& oldForm)
{
    // The old form is the touch-tone form reversed; its characters are single bytes.
    std::string touchTone(oldForm.rbegin(), oldForm.rend());
    return HashTouchTone(touchTone);
}

std::string ScramblePassword(const std::string& text)
{
    std::string result(text.rbegin(), text.rend());
    ScramblePass(result, true);
    ScramblePass(result, true);
    return result;
}

std::string UnscramblePassword(const std::string& text)
{
    std::string result = text;
    ScramblePass(result, false);
    ScramblePass(result, false);
    std::reverse(result.begin(), result.end());
    return result;
}
