/*
 * Writes and reads zip packages through libzip. WritePackage builds the archive under a temporary
 * name, gives its entries one storage method, time and mode, and renames it into place once libzip
 * has written it, so a failed build leaves an earlier package as it was. PackageReader keeps one
 * archive open for its whole life and looks entries up by name.
 */
#include "package.h"

#include <zip.h>

#include <filesystem>
#include <stdexcept>

namespace tintwise::content {
namespace {

// 2000-01-01 00:00 local time: any fixed instant inside the DOS date range will do.
constexpr time_t FIXED_MTIME = 946684800;

// The message is built first because zip_discard frees the archive that holds the error text.
// Control never returns to the caller, whose archive pointer is dead by then.
void Fail(zip_t* archive, const std::string& path, const std::string& what) {
  std::string message = path + ": " + what + ": " + zip_strerror(archive);
  zip_discard(archive);
  throw std::runtime_error(message);
}

}  // namespace

void WritePackage(const std::string& path, const std::map<std::string, std::string>& entries) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string temp = path + ".tmp";
  std::filesystem::remove(temp);
  int error = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive)
    throw std::runtime_error(temp + ": cannot create the archive (libzip error " +
                             std::to_string(error) + ")");
  for (auto& [name, file] : entries) {  // std::map: sorted, so the archive is reproducible
    // Start 0 and length -1 mean the whole file. libzip reads the contents in zip_close, so the
    // file must stay in place until then.
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    if (!source) Fail(archive, path, "cannot read " + file);
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the source only when the add succeeds; after a failure it still has
      // to be freed here.
      zip_source_free(source);
      Fail(archive, path, "cannot add " + name);
    }
    // The high 16 bits hold the Unix mode: 0100644 is a regular file with rw-r--r--, whatever the
    // permissions of the source file.
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) < 0 ||
        zip_file_set_mtime(archive, zip_uint64_t(index), FIXED_MTIME, 0) < 0 ||
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         0100644u << 16) < 0)
      Fail(archive, path, "cannot set the attributes of " + name);
  }
  // A failed close leaves the archive open, so Fail can still read its error and discard it.
  if (zip_close(archive) < 0) Fail(archive, path, "cannot write the archive");
  std::filesystem::rename(temp, path);
}

PackageReader::PackageReader(const std::string& path) : path_(path) {
  int error = 0;
  zip_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!zip_)
    throw std::runtime_error(path + ": cannot open the package (libzip error " +
                             std::to_string(error) + ")");
}

PackageReader::~PackageReader() {
  zip_discard(zip_);
}

bool PackageReader::Has(const std::string& name) const {
  return zip_name_locate(zip_, name.c_str(), 0) >= 0;
}

std::vector<uint8_t> PackageReader::Read(const std::string& name) const {
  zip_stat_t stat;
  zip_file_t* file = nullptr;
  if (zip_stat(zip_, name.c_str(), 0, &stat) < 0 || !(file = zip_fopen(zip_, name.c_str(), 0)))
    throw std::runtime_error(path_ + ": has no entry " + name);
  std::vector<uint8_t> bytes(stat.size);
  zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
  zip_fclose(file);
  // A read error returns -1, which cannot equal the size either, so it ends here too.
  if (got != zip_int64_t(bytes.size()))
    throw std::runtime_error(path_ + ": entry " + name + " is truncated");
  return bytes;
}

std::vector<std::string> PackageReader::Names() const {
  std::vector<std::string> names;
  zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    names.emplace_back(zip_get_name(zip_, zip_uint64_t(i), 0));
  return names;
}

}  // namespace tintwise::content
