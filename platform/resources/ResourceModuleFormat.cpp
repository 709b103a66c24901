#include "platform/resources/ResourceModuleFormat.h"

#include "platform/base/SodiumReady.h"

namespace kxrm {

QByteArray Checksum(QByteArrayView bytes)
{
    // The digest is the same when libsodium could not be made ready: only the faster code is lost.
    (void)kx::SodiumReady();
    QByteArray digest(static_cast<qsizetype>(kChecksumSize), Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), kChecksumSize,
                       reinterpret_cast<const unsigned char*>(bytes.data()),
                       static_cast<unsigned long long>(bytes.size()), nullptr, 0);
    return digest;
}

} // namespace kxrm
