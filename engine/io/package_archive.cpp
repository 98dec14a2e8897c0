/*
 * zip_fdopen's own ownership and error rules already meet the header's contract.
 */
#include "engine/io/package_archive.h"

namespace engine::package_archive {

zip_t* open(int fd, int flags, int* code) {
  return zip_fdopen(fd, flags, code);
}

}  // namespace engine::package_archive
