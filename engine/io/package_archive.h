// How an asset package's zip archive is read, by platform (asset_package.cpp).
#pragma once

#include <zip.h>

namespace engine::package_archive {

// Opens the archive on `fd`, which it takes on success (closed with the archive); nullptr with
// libzip's error code in `code` otherwise, `fd` then still the caller's. On the desktop libzip
// reads the file as it needs it. In the page the whole file is read in one call first: there
// every read of a worker's is a call to the page's thread (its file system lives there), and
// checking an archive's consistency is a few small reads for each of its thousands of entries.
zip_t* open(int fd, int flags, int* code);

}  // namespace engine::package_archive
