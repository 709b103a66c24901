// Test fixture: writes small multi-page fax TIFFs (1728 pixels wide, G4) and reads back how many
// pages a TIFF holds, for the fax tests of the dsp and media layers.
#pragma once

#include <string>

namespace kx::test {

// Writes `pages` pages of `rows` rows each; page n carries n black bars so pages differ.
bool writeFaxTiff(const std::string& path, int pages, int rows = 120);

// The number of pages (directories) in a TIFF; -1 when it cannot be opened.
int tiffPageCount(const std::string& path);

} // namespace kx::test
