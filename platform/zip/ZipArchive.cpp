#include "platform/zip/ZipArchive.h"

#include "platform/os/ReplacingFile.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace platform::zip {
namespace {

struct ArchiveCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

ZipResult Fail(std::string text) { return ZipResult{false, std::move(text)}; }

std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

Archive OpenForReading(const std::string& path, std::string& error) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z)
        error = "Cannot open archive " + path + ": " + ErrorText(code);
    return Archive(z);
}

} // namespace

ZipResult ReadMember(const std::string& path, const std::string& member, const std::string& password,
                     std::string& data, std::uint64_t maxBytes) {
    data.clear();
    std::string error;
    Archive z = OpenForReading(path, error);
    if (!z)
        return Fail(error);
    zip_int64_t index = zip_name_locate(z.get(), member.c_str(), ZIP_FL_NOCASE);
    if (index < 0)
        return Fail("Archive " + path + " has no member " + member);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return Fail("Cannot read member " + member + " of " + path);
    std::unique_ptr<zip_file_t, FileCloser> file(
        zip_fopen_index_encrypted(z.get(), index, 0, password.empty() ? nullptr : password.c_str()));
    if (!file) {
        zip_error_t* ze = zip_get_error(z.get());
        if (zip_error_code_zip(ze) == ZIP_ER_WRONGPASSWD || zip_error_code_zip(ze) == ZIP_ER_NOPASSWD)
            return Fail("Wrong password for archive " + path);
        return Fail("Cannot open member " + member + " of " + path + ": " + zip_error_strerror(ze));
    }
    // The declared size is the archive's word only: it is capped before anything is allocated, and the member
    // must end exactly there.
    if (st.size > maxBytes)
        return Fail("Member " + member + " of " + path + " is too large (" + std::to_string(st.size) +
                    " bytes; at most " + std::to_string(maxBytes) + " are read)");
    std::string buffer;
    try {
        buffer.resize(static_cast<size_t>(st.size));
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory to read member " + member + " of " + path);
    }
    zip_uint64_t total = 0;
    while (total < buffer.size()) {
        zip_int64_t got = zip_fread(file.get(), buffer.data() + total, buffer.size() - total);
        if (got <= 0) {
            total = got < 0 ? ~zip_uint64_t{0} : total;
            break;
        }
        total += static_cast<zip_uint64_t>(got);
    }
    char extra = 0;
    if (total != st.size || zip_fread(file.get(), &extra, 1) != 0) {
        // A wrong password that slips past the AES check shows up here as a checksum error.
        return Fail("Cannot read member " + member + " of " + path + " (damaged archive or wrong password)");
    }
    data = std::move(buffer);
    return ZipResult{true, {}};
}

ZipResult WriteMember(const std::string& path, const std::string& member, const std::string& data,
                      const std::string& password) {
    // The archive is built in a uniquely named file beside the target and replaces it only once complete and on
    // disk, so a failed or interrupted write never damages an existing archive.
    platform::os::ReplacingFile temp(path);
    if (!temp.Ok() || !temp.Close())
        return Fail("Cannot create archive " + path + ": " + temp.ErrorText());
    int code = 0;
    Archive z(zip_open(temp.Name().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z)
        return Fail("Cannot create archive " + path + ": " + ErrorText(code));
    zip_source_t* source = zip_source_buffer(z.get(), data.data(), data.size(), 0);
    if (!source)
        return Fail("Cannot create archive " + path + ": " + zip_strerror(z.get()));
    zip_int64_t index = zip_file_add(z.get(), member.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return Fail("Cannot add " + member + " to " + path + ": " + zip_strerror(z.get()));
    }
    if (!password.empty() && zip_file_set_encryption(z.get(), index, ZIP_EM_AES_256, password.c_str()) != 0)
        return Fail("Cannot encrypt " + member + ": " + zip_strerror(z.get()));
    if (zip_close(z.get()) != 0)
        return Fail("Cannot write archive " + path + ": " + zip_strerror(z.get()));
    z.release(); // zip_close freed it
    if (!temp.Commit())
        return Fail("Cannot replace archive " + path + ": " + temp.ErrorText());
    return ZipResult{true, {}};
}

std::vector<std::string> ListMembers(const std::string& path) {
    std::vector<std::string> names;
    std::string error;
    Archive z = OpenForReading(path, error);
    if (!z)
        return names;
    zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(z.get(), i, 0))
            names.emplace_back(name);
    return names;
}

} // namespace platform::zip
