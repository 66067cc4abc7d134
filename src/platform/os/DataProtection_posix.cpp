// Per-user protection on Linux. The key is 32 random bytes in "user.key" of a folder of mode 0700; the
// file is made exclusively with mode 0600 and is used only when it belongs to the user, is a regular
// file reached without a link and nobody else may read it. A blob is "VPD1", a 12-byte nonce, the
// AES-256-GCM cipher text and its 16-byte tag.
#include "platform/os/DataProtection.h"

#include "platform/os/System.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace OsDataProtection {

namespace {

// Seals a secret with AES-256-GCM under a key file of the current user and opens it again. Protect
// and Unprotect both get the key from UserKey, which finds the folder through KeyFolder, checks
// the file with Trusted and, for Protect alone, makes it when missing. The blob carries its own
// nonce and tag, so the key file is all that the two sides must share. Both write their output
// argument only on success.
constexpr char kMagic[4] = {'V', 'P', 'D', '1'};
constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

String* KeyFolderOverride = nullptr;  // heap-held: nothing to destroy at exit

// An override wins, then XDG_CONFIG_HOME, then HOME with "/.config" added. With none of them it
// returns an empty string, which UserKey takes as failure.
std::string KeyFolder() {
    if (KeyFolderOverride && !KeyFolderOverride->empty()) return StringToUtf8(*KeyFolderOverride);
    std::string base;
    if (auto x = OsSystem::GetEnv(u"XDG_CONFIG_HOME"); x && !x->empty()) {
        base = StringToUtf8(*x);
    } else if (auto h = OsSystem::GetEnv(u"HOME"); h && !h->empty()) {
        base = StringToUtf8(*h) + "/.config";
    } else {
        return std::string();
    }
    // mkdir makes one level only, and UserKey makes just the last one. The result is ignored
    // because the folder usually exists; a real failure shows in UserKey's own mkdir.
    mkdir(base.c_str(), 0700);
    return base + "/velmora";
}

// Examines the open descriptor, not the path, so the file checked is the one then read. Mask 077
// refuses permission bits for group and others: 0600 passes, 0640 does not. A half-written key
// fails the size test.
bool Trusted(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
           st.st_size == static_cast<off_t>(kKeySize);
}

// Loops because read may return fewer bytes than asked; end of file before Size bytes is a
// failure.
bool ReadAll(int fd, unsigned char* Buf, size_t Size) {
    size_t got = 0;
    while (got < Size) {
        const ssize_t n = read(fd, Buf + got, Size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* Buf, size_t Size) {
    size_t put = 0;
    while (put < Size) {
        const ssize_t n = write(fd, Buf + put, Size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        put += static_cast<size_t>(n);
    }
    return true;
}

// The user's key; made on first use when Create. False when there is none to be trusted.
bool UserKey(unsigned char (&Key)[kKeySize], bool Create) {
    const std::string folder = KeyFolder();
    if (folder.empty()) return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat dir {};
    if (lstat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || dir.st_uid != geteuid()) return false;
    const std::string file = folder + "/user.key";
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        const bool ok = Trusted(fd) && ReadAll(fd, Key, kKeySize);
        close(fd);
        return ok;
    }
    // Only a missing file leads to a new key. Replacing an existing one after some other error
    // would make the older blobs unreadable.
    if (errno != ENOENT || !Create) return false;
    if (RAND_bytes(Key, kKeySize) != 1) return false;
    fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST && UserKey(Key, false);  // another process made it meanwhile
    const bool ok = WriteAll(fd, Key, kKeySize) && fsync(fd) == 0;
    close(fd);
    // A partial file would fail the size test on later calls and, with O_EXCL, stop a new key from
    // being made.
    if (!ok) unlink(file.c_str());
    return ok;
}

struct TCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using TCtx = std::unique_ptr<EVP_CIPHER_CTX, TCtxFree>;

}  // namespace

bool Protect(const std::string& Plain, std::string& Blob) {
    unsigned char key[kKeySize];
    unsigned char nonce[kNonceSize];
    // The nonce is drawn anew for each blob, because GCM loses its protection when one key meets
    // the same nonce twice.
    if (!UserKey(key, true) || RAND_bytes(nonce, kNonceSize) != 1) return false;
    TCtx ctx(EVP_CIPHER_CTX_new());
    // A 10-byte secret gives 4 + 12 + 10 + 16 = 42 bytes. GCM does not pad, so the tag starts at
    // body + Plain.size().
    std::string out(sizeof kMagic + kNonceSize + Plain.size() + kTagSize, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::copy(kMagic, kMagic + sizeof kMagic, out.begin());
    std::copy(nonce, nonce + kNonceSize, o + sizeof kMagic);
    int len = 0, fin = 0;
    unsigned char* body = o + sizeof kMagic + kNonceSize;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char*>(Plain.data()),
                                      static_cast<int>(Plain.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), body + len, &fin) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + Plain.size()) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return false;
    Blob = std::move(out);
    return true;
}

bool Unprotect(const std::string& Blob, std::string& Plain) {
    // The shortest blob accepted is 32 bytes, an empty secret; this also keeps the subtraction for
    // size from wrapping.
    if (Blob.size() < sizeof kMagic + kNonceSize + kTagSize ||
        Blob.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return false;
    unsigned char key[kKeySize];
    if (!UserKey(key, false)) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(Blob.data());
    const unsigned char* nonce = b + sizeof kMagic;
    const unsigned char* body = nonce + kNonceSize;
    const size_t size = Blob.size() - sizeof kMagic - kNonceSize - kTagSize;
    unsigned char tag[kTagSize];
    std::copy(body + size, body + size + kTagSize, tag);
    std::string out(size, '\0');
    TCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    // The tag must be set before the final step, which checks it; until then out holds unverified
    // bytes.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, body,
                                      static_cast<int>(size)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &fin) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    Plain = std::move(out);
    return true;
}

void SetKeyFolder(const String& Folder) {
    if (Folder.empty()) {
        delete KeyFolderOverride;
        KeyFolderOverride = nullptr;
    } else if (KeyFolderOverride) {
        *KeyFolderOverride = Folder;
    } else {
        KeyFolderOverride = new String(Folder);
    }
}

}  // namespace OsDataProtection
