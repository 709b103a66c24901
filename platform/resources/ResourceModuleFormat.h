// The layout of a resource module file (".kxr"), written by the resource compiler (tools/kxrc)
// through CResourceModuleWriter and read by CResourceModule.
//
// All numbers are little-endian.
//
//   offset  size  field
//   0       4     magic "KXRM"
//   4       2     format version (kModuleVersion)
//   6       2     header size in bytes (kHeaderSize)
//   8       4     file size in bytes: the whole file, header included
//   12      4     entry count
//   16      4     offset of the directory
//   20      4     reserved, 0
//   24      32    BLAKE2b-256 of every byte from offset 56 to the end of the file (version 1
//                 had SHA-256 here, three times slower to check at every start; it is refused)
//   56            payloads, names and the directory, each starting on a 4-byte boundary
//
// Directory entry (kEntrySize bytes), one per resource, no two with the same type and name:
//   0   2   type kind: 0 ordinal, 1 text
//   2   2   name kind: 0 ordinal, 1 text
//   4   4   type: the ordinal, or the offset of a text record
//   8   4   name: the ordinal, or the offset of a text record
//   12  4   payload offset
//   16  4   payload size
//   20  4   reserved, 0
// A text record is a WORD byte count followed by that many bytes of upper-case UTF-8.
//
// Payloads by type:
//   RT_STRING       one entry per string, named by the string id; UTF-8 text without terminator
//   RT_DIALOG       the standard binary dialog template (DLGTEMPLATE and its DLGITEMTEMPLATEs)
//   RT_MENU         the standard menu template (header, then items with MF_POPUP/MF_END flags)
//   RT_ACCELERATOR  standard accelerator entries of 8 bytes, the last one flagged 0x80
//   RT_BITMAP       a device-independent bitmap: BITMAPINFOHEADER, colour table, pixels
//   RT_ICON         the image file as given (ICO or PNG)
//   RT_VERSION      a version record, see CVersionResource.h
//   RT_RCDATA and text types: the bytes as given
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>

namespace kxrm {

constexpr char kMagic[4] = {'K', 'X', 'R', 'M'};
constexpr unsigned kModuleVersion = 2;
constexpr std::size_t kHeaderSize = 56;
constexpr std::size_t kChecksumOffset = 24;
constexpr std::size_t kChecksumSize = 32;
constexpr std::size_t kEntrySize = 24;
constexpr unsigned kKindOrdinal = 0;
constexpr unsigned kKindText = 1;
// The file extension of module files.
constexpr const char* kExtension = ".kxr";

// The checksum a module's header holds over the given bytes (everything after the header):
// BLAKE2b-256, unkeyed, computed by libsodium with the fastest code this processor runs.
QByteArray Checksum(QByteArrayView bytes);

} // namespace kxrm
