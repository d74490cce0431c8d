// The update's minisign signature, checked with libsodium before anything is unpacked.
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "host/split.hpp"
#include "host/updater.hpp"

namespace vebo {

namespace fs = std::filesystem;

namespace {

void init_sodium() {
    // verify_minisign calls this every time; the flag makes one caller run sodium_init while
    // concurrent ones wait for it.
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) std::fputs("libsodium could not start\n", stderr);
    });
}

// Decoded bytes never outnumber the characters, so a buffer of the text's size is enough and is
// trimmed afterwards. Whitespace is skipped, and any other stray character fails the whole text.
// Empty text decodes to an empty vector, which the callers' size checks turn away.
std::optional<std::vector<unsigned char>> from_base64(const std::string& text) {
    std::vector<unsigned char> out(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// The text of a key or signature file, given either as that text or as its base64.
std::optional<std::string> minisign_text(const std::string& value) {
    // The untrusted comment opens a minisign file, and its space and colon cannot occur in base64,
    // so this prefix tells the two forms apart.
    if (value.rfind("untrusted comment:", 0) == 0) return value;
    auto bytes = from_base64(value);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Blank lines and a trailing carriage return are dropped, so the fixed line positions used in
// verify_minisign hold for files with CRLF endings too.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (auto& line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

Err bad_signature(const std::string& why) { return Err{"the update signature is invalid: " + why}; }

// Holds the whole file in memory, because the legacy signature covers the file itself and the
// verify call takes its message in one piece.
Result<std::vector<unsigned char>> read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Err{"could not read " + file.string()};
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Hashes in 64 KiB chunks, so memory use does not grow with the archive.
Result<std::vector<unsigned char>> blake2b_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Err{"could not read " + file.string()};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually comes up short and ends the loop, but its gcount() bytes still
        // have to be hashed. A file that ends exactly on a chunk boundary adds a harmless update
        // of zero bytes.
        crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(chunk.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
    // finish.
    if (in.bad()) return Err{"could not read " + file.string()};
    std::vector<unsigned char> digest(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

}  // namespace

// Parses the key, then the signature file, then checks two signatures with the same key: one over
// the archive and one over the trusted comment. Both must hold.
Result<Done> verify_minisign(const std::string& pubkey, const std::string& signature, const fs::path& file) {
    init_sodium();
    auto key_text = minisign_text(pubkey);
    if (!key_text) return bad_signature("the public key is not valid base64");
    auto key_lines = text_lines(*key_text);
    auto key = key_lines.empty() ? std::nullopt : from_base64(key_lines.back());
    // Two algorithm bytes, an 8-byte key id and the 32-byte Ed25519 key: 42 bytes in all. The
    // fixed offsets 2 and 10 used below rely on this check.
    if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*key)[0] != 'E' || (*key)[1] != 'd') {
        return bad_signature("the public key is malformed");
    }
    auto sig_text = minisign_text(signature);
    if (!sig_text) return bad_signature("not valid base64");
    auto lines = text_lines(*sig_text);
    const std::string trusted_prefix = "trusted comment: ";
    if (lines.size() < 4 || lines[2].rfind(trusted_prefix, 0) != 0) return bad_signature("malformed signature file");
    auto sig = from_base64(lines[1]);
    auto global = from_base64(lines[3]);
    // The signature line has the same layout with 64 signature bytes, 74 in all; the global
    // signature is the bare 64 bytes.
    if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
        return bad_signature("malformed signature file");
    }
    // The key id is only a label that gives a clearer error early; the proof is the verification
    // further down.
    if (std::memcmp(sig->data() + 2, key->data() + 2, 8) != 0) return bad_signature("signed with another key");
    const unsigned char* pk = key->data() + 10;
    const unsigned char* sig_bytes = sig->data() + 10;

    // "ED" signs the file's BLAKE2b-512 digest; "Ed" (legacy) the file itself.
    Result<std::vector<unsigned char>> message = Err{""};
    if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
        message = blake2b_of(file);
    } else if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
        message = read_all(file);
    } else {
        return bad_signature("unsupported signature algorithm");
    }
    if (!message) return bad_signature(message.error());
    if (crypto_sign_verify_detached(sig_bytes, message->data(), message->size(), pk) != 0) {
        return bad_signature("the archive does not match its signature");
    }
    // The trusted comment is signed together with the signature.
    std::vector<unsigned char> signed_comment(sig_bytes, sig_bytes + crypto_sign_BYTES);
    // The "trusted comment: " prefix is not part of the signed bytes. The message is the 64
    // signature bytes followed by the comment's text, which ties the comment to this one
    // signature.
    const std::string comment = lines[2].substr(trusted_prefix.size());
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), pk) != 0) {
        return bad_signature("the trusted comment does not match");
    }
    return Done{};
}

}  // namespace vebo
