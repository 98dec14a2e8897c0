/*
 * Copies the whole file into memory and opens the zip from that buffer; fd is closed only after
 * libzip accepts it, so every failure leaves it with the caller.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "engine/io/package_archive.h"

namespace engine::package_archive {

zip_t* open(int fd, int flags, int* code) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < 0) {
    *code = ZIP_ER_READ;
    return nullptr;
  }
  const size_t size = size_t(info.st_size);
  // An empty file still asks for 1 byte, since malloc(0) may return null and would pass for lack
  // of memory.
  auto* bytes = static_cast<char*>(std::malloc(size ? size : 1));
  if (!bytes) {
    *code = ZIP_ER_MEMORY;
    return nullptr;
  }
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, bytes + got, size - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  // Short when a read failed or the file shrank after fstat.
  if (got != size) {
    std::free(bytes);
    *code = ZIP_ER_READ;
    return nullptr;
  }
  zip_error_t error;
  zip_error_init(&error);
  // freep: the source frees the bytes with the archive.
  zip_source_t* source = zip_source_buffer_create(bytes, size, 1, &error);
  if (!source) {
    std::free(bytes);
    *code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* zip = zip_open_from_source(source, flags, &error);
  if (!zip) {
    // A failed open leaves the source ours; freeing it frees bytes too, so a separate free would
    // be a double one.
    zip_source_free(source);
    *code = zip_error_code_zip(&error);
    zip_error_fini(&error);
    return nullptr;
  }
  zip_error_fini(&error);
  ::close(fd);  // taken, as zip_fdopen would
  return zip;
}

}  // namespace engine::package_archive
