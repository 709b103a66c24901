// BareFaxSender: a fax machine that is spandsp alone, set up as ours (error correction, every
// compression) but sending whatever file it is given, as another program's would, at the
// resolutions it is told. For the tests of what the system does with pages it would never send
// itself. It answers each block of line audio it hears with a block of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct fax_state_s;

namespace kx::test {

class BareFaxSender
{
public:
    // resolutions: spandsp's T30_SUPPORT_*_RESOLUTION bits.
    BareFaxSender(const std::string& path, int resolutions);
    ~BareFaxSender();
    BareFaxSender(const BareFaxSender&) = delete;
    BareFaxSender& operator=(const BareFaxSender&) = delete;

    void process(std::span<std::int16_t> in, std::span<std::int16_t> out);
    bool finished() const { return m_bFinished; }

private:
    fax_state_s* m_fax;
    bool m_bFinished = false;
};

} // namespace kx::test
