// Mailbox passwords: the salted hash kept in the mailbox record, and the old stored forms.
//
// A password is kept as a libsodium password hash (crypto_pwhash_str) of its touch-tone form
// (kxhelpTranslatePasswordString), so a password typed on the keyboard and the code a caller
// keys on the telephone for it verify alike. Older mailbox files held the touch-tone form
// reversed, under a keyless scramble (and unscrambled in the first schema); the reader turns those
// into a hash, which the next save writes. The scramble is kept only for that and for the one
// reserved record string that the file format stores scrambled. Every function works on copies.
#pragma once

#include <cstddef>
#include <string>

// A new password or code needs this many touch-tone digits; older, shorter ones still verify,
// and the next change asks for a long enough one.
inline constexpr std::size_t kShortestPassword = 4;
// TRUE when the typed password or keyed code may be set: empty (no password) or at least
// kShortestPassword touch-tone digits.
bool IsPasswordLongEnough(const std::string& typed);

// The hash of a typed password or keyed code; empty for an empty text (no password), and empty
// when the hashing library cannot run.
std::string MakePasswordHash(const std::string& typed);
// TRUE when stored is a hash that this module made.
bool IsPasswordHash(const std::string& stored);
// TRUE when the typed password or keyed code is the one the stored hash was made from. An empty
// stored value (no password) matches only a text without touch-tone characters.
bool ComparePassword(const std::string& stored, const std::string& typed);
// The hash for an old stored form: the reversed touch-tone form held in memory by old versions.
std::string PasswordHashFromOldForm(const std::string& oldForm);

// The file scramble of the old schemas: mode 2 and its inverse.
std::string ScramblePassword(const std::string& text);
std::string UnscramblePassword(const std::string& text);
