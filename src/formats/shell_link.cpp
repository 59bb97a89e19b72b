// The .lnk format, little-endian throughout: a fixed 0x4C-byte header, then the
// optional parts its flags announce (an item-id list, the LinkInfo that holds the
// target path, counted strings) and a list of extra blocks closed by a terminal one.
#include "formats/shell_link.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"
#include "formats/codepage.h"

namespace formats {

namespace {

constexpr std::uint32_t headerSize = 0x4C;
constexpr std::uint8_t linkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Link flags.
constexpr std::uint32_t hasLinkTargetIdList = 0x01;
constexpr std::uint32_t hasLinkInfo = 0x02;
constexpr std::uint32_t hasName = 0x04;
constexpr std::uint32_t hasRelativePath = 0x08;
constexpr std::uint32_t hasWorkingDir = 0x10;
constexpr std::uint32_t hasArguments = 0x20;
constexpr std::uint32_t hasIconLocation = 0x40;
constexpr std::uint32_t isUnicode = 0x80;

// LinkInfo flags.
constexpr std::uint32_t volumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t commonNetworkRelativeLink = 0x02;

constexpr std::uint32_t linkInfoHeaderPlain = 0x1C;     // without the Unicode offsets
constexpr std::uint32_t linkInfoHeaderUnicode = 0x24;   // with them
constexpr std::uint32_t volumeIdHeader = 0x10;
constexpr std::uint32_t showNormal = 1;

// ---- writing ---------------------------------------------------------------------

struct Writer {
    std::vector<std::uint8_t> bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        std::uint8_t b[2];
        formats::putLittle16(b, v);
        bytes.insert(bytes.end(), b, b + 2);
    }
    void u32(std::uint32_t v) {
        std::uint8_t b[4];
        formats::putLittle32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
    void ansi(const std::string& text) {   // NUL-terminated code page 1252
        bytes.insert(bytes.end(), text.begin(), text.end());
        u8(0);
    }
    void utf16(const std::string& cp1252) {   // every code page 1252 character lies in the BMP
        for (unsigned char c : cp1252) u16(static_cast<std::uint16_t>(cp1252ToUnicode(c)));
    }
    void utf16FromUtf8(const std::string& utf8) {
        for (std::size_t at = 0; at < utf8.size();) {
            char32_t c = decodeUtf8(utf8, at);
            if (c < 0x10000) {
                u16(static_cast<std::uint16_t>(c));
            } else {
                u16(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
                u16(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            }
        }
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }
};

// The LinkInfo for a local path. The volume is described as "type unknown, serial 0,
// no label": we do not probe the volume (the path may name another system's drive),
// and a made-up serial would send a resolver looking for a disk that never existed.
std::vector<std::uint8_t> linkInfoFor(const std::string& path, const std::string& hostPath) {
    Writer w;
    w.u32(0);                                   // LinkInfoSize, patched below
    w.u32(linkInfoHeaderUnicode);
    w.u32(volumeIdAndLocalBasePath);
    const std::size_t offsets = w.size();
    w.zeros(linkInfoHeaderUnicode - offsets);   // five offsets + the two Unicode ones

    const std::uint32_t volumeAt = w.size();
    w.u32(volumeIdHeader + 1);                  // VolumeIDSize: header + empty label
    w.u32(0);                                   // DriveType: unknown
    w.u32(0);                                   // DriveSerialNumber
    w.u32(volumeIdHeader);                      // VolumeLabelOffset
    w.u8(0);                                    // label ""

    const std::uint32_t baseAt = w.size();
    w.ansi(path);
    const std::uint32_t suffixAt = w.size();
    w.ansi("");                                 // the whole path is the base; no suffix
    if (w.size() % 2) w.u8(0);                  // keep the UTF-16 strings on even offsets
    const std::uint32_t baseUnicodeAt = w.size();
    if (hostPath.empty())
        w.utf16(path);
    else
        w.utf16FromUtf8(hostPath);
    w.u16(0);
    const std::uint32_t suffixUnicodeAt = w.size();
    w.u16(0);

    w.patch32(0, w.size());
    w.patch32(0x0C, volumeAt);
    w.patch32(0x10, baseAt);
    w.patch32(0x14, 0);                         // no network part
    w.patch32(0x18, suffixAt);
    w.patch32(0x1C, baseUnicodeAt);
    w.patch32(0x20, suffixUnicodeAt);
    return w.bytes;
}

// ---- reading ---------------------------------------------------------------------

// A window [begin, end) of the file; every read is checked against it.
struct Span {
    const std::vector<std::uint8_t>* bytes;
    std::size_t begin, end;

    bool has(std::size_t offset, std::size_t count) const {
        return offset <= end - begin && count <= end - begin - offset;
    }
    bool u16(std::size_t offset, std::uint16_t& v) const {
        if (!has(offset, 2)) return false;
        const std::uint8_t* p = bytes->data() + begin + offset;
        v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool u32(std::size_t offset, std::uint32_t& v) const {
        if (!has(offset, 4)) return false;
        const std::uint8_t* p = bytes->data() + begin + offset;
        v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        return true;
    }
    Span sub(std::size_t offset, std::size_t count) const { return {bytes, begin + offset, begin + offset + count}; }
    // A NUL-terminated single-byte string starting at offset, ending inside the span.
    bool ansi(std::size_t offset, std::string& out) const {
        if (!has(offset, 1)) return false;
        const std::uint8_t* p = bytes->data() + begin + offset;
        const void* nul = std::memchr(p, 0, end - begin - offset);
        if (!nul) return false;
        out.assign(reinterpret_cast<const char*>(p), static_cast<const std::uint8_t*>(nul) - p);
        return true;
    }
    // A NUL-terminated UTF-16 string, as code points.
    bool unicode(std::size_t offset, std::u32string& out) const {
        out.clear();
        std::vector<std::uint16_t> units;
        for (std::size_t at = offset;; at += 2) {
            std::uint16_t unit;
            if (!u16(at, unit)) return false;
            if (unit == 0) break;
            units.push_back(unit);
        }
        out = decodeUtf16(units.data(), units.size());
        return true;
    }
    static std::u32string decodeUtf16(const std::uint16_t* units, std::size_t count) {
        std::u32string out;
        for (std::size_t i = 0; i < count; ++i) {
            char32_t c = units[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c < 0xE000) {
                c = 0xFFFD;   // a lone surrogate
            }
            out.push_back(c);
        }
        return out;
    }
};

std::string toCp1252(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        int byte = unicodeToCp1252(c);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::u32string fromCp1252(const std::string& text) {
    std::u32string out;
    for (unsigned char c : text) out.push_back(cp1252ToUnicode(c));
    return out;
}

bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

// Walks the item-id list: a 16-bit size, then items each led by their own 16-bit
// size (which counts itself), closed by a zero size.
bool skipIdList(const Span& file, std::size_t& pos, std::string* error) {
    std::uint16_t listSize;
    if (!file.u16(pos, listSize)) return fail(error, "truncated item-id list");
    if (!file.has(pos + 2, listSize)) return fail(error, "item-id list runs past the end");
    Span list = file.sub(pos + 2, listSize);
    std::size_t at = 0;
    for (;;) {
        std::uint16_t itemSize;
        if (!list.u16(at, itemSize)) return fail(error, "item-id list without its terminator");
        if (itemSize == 0) break;
        if (itemSize < 2 || !list.has(at, itemSize)) return fail(error, "item id runs past its list");
        at += itemSize;
    }
    pos += 2 + listSize;
    return true;
}

bool readLinkInfo(const Span& info, std::string& path, std::string* error) {
    std::uint32_t infoHeader, flags, volumeAt, baseAt, networkAt, suffixAt;
    if (!info.u32(4, infoHeader) || !info.u32(8, flags) || !info.u32(0x0C, volumeAt) || !info.u32(0x10, baseAt) ||
        !info.u32(0x14, networkAt) || !info.u32(0x18, suffixAt))
        return fail(error, "truncated link info header");
    if (infoHeader != linkInfoHeaderPlain && infoHeader < linkInfoHeaderUnicode)
        return fail(error, "bad link info header size");
    if (!info.has(0, infoHeader)) return fail(error, "link info header larger than the link info");
    std::uint32_t baseUnicodeAt = 0, suffixUnicodeAt = 0;
    if (infoHeader >= linkInfoHeaderUnicode && (!info.u32(0x1C, baseUnicodeAt) || !info.u32(0x20, suffixUnicodeAt)))
        return fail(error, "truncated link info header");
    // Every field lies after the header, inside the link info.
    const auto inBody = [&](std::uint32_t offset) { return offset >= infoHeader && info.has(offset, 1); };

    std::string suffix;
    if (!inBody(suffixAt) || !info.ansi(suffixAt, suffix)) return fail(error, "bad common path suffix");
    std::u32string suffixUnicode;
    bool haveSuffixUnicode = false;
    if (suffixUnicodeAt != 0) {
        if (!inBody(suffixUnicodeAt) || !info.unicode(suffixUnicodeAt, suffixUnicode))
            return fail(error, "bad Unicode common path suffix");
        haveSuffixUnicode = true;
    }

    if (flags & volumeIdAndLocalBasePath) {
        std::uint32_t volumeSize, labelAt;
        if (!inBody(volumeAt) || !info.u32(volumeAt, volumeSize)) return fail(error, "bad volume id offset");
        if (volumeSize <= volumeIdHeader || !info.has(volumeAt, volumeSize)) return fail(error, "bad volume id size");
        Span volume = info.sub(volumeAt, volumeSize);
        if (!volume.u32(0x0C, labelAt)) return fail(error, "truncated volume id");
        std::string label;
        std::u32string labelUnicode;
        if (labelAt == 0x14) {   // the label is stored as UTF-16, its offset follows
            std::uint32_t labelUnicodeAt;
            if (!volume.u32(0x10, labelUnicodeAt) || labelUnicodeAt < 0x14 || !volume.unicode(labelUnicodeAt, labelUnicode))
                return fail(error, "bad volume label");
        } else if (labelAt < volumeIdHeader || !volume.ansi(labelAt, label)) {
            return fail(error, "bad volume label");
        }

        std::string base;
        if (!inBody(baseAt) || !info.ansi(baseAt, base)) return fail(error, "bad local base path");
        if (baseUnicodeAt != 0) {
            std::u32string baseUnicode;
            if (!inBody(baseUnicodeAt) || !info.unicode(baseUnicodeAt, baseUnicode))
                return fail(error, "bad Unicode local base path");
            path = toCp1252(baseUnicode + (haveSuffixUnicode ? suffixUnicode : fromCp1252(suffix)));
        } else {
            // The code page form is in the writer's system code page. A program whose code
            // page is UTF-8 (as ours are on Windows) leaves UTF-8 there and no Unicode form;
            // text that is well-formed UTF-8 with a character beyond ASCII is read as such,
            // as code page 1252 text almost never is.
            path = base + suffix;
            if (isValidUtf8(path) && std::any_of(path.begin(), path.end(), [](char c) { return (c & 0x80) != 0; }))
                path = utf8ToCp1252(path);
        }
    } else if (flags & commonNetworkRelativeLink) {
        std::uint32_t networkSize, netNameAt;
        if (!inBody(networkAt) || !info.u32(networkAt, networkSize)) return fail(error, "bad network link offset");
        if (networkSize < 0x14 || !info.has(networkAt, networkSize)) return fail(error, "bad network link size");
        Span network = info.sub(networkAt, networkSize);
        std::string netName;
        if (!network.u32(8, netNameAt) || netNameAt < 0x14 || !network.ansi(netNameAt, netName))
            return fail(error, "bad network name");
        path = suffix.empty() ? netName : netName + "\\" + suffix;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodeShellLink(const ShellLink& link) {
    if (link.path.find('\0') != std::string::npos || link.workingDirectory.find('\0') != std::string::npos) return {};
    if (link.workingDirectory.size() > 0xFFFF) return {};

    // IsUnicode: the string data is UTF-16, so the working directory keeps every
    // character whatever code page the reading system uses.
    std::uint32_t flags = isUnicode;
    if (!link.path.empty()) flags |= hasLinkInfo;
    // An empty working directory is stored as none: "start where the target
    // decides" either way, and readers of the format choke on a zero-length string.
    if (link.hasWorkingDirectory && !link.workingDirectory.empty()) flags |= hasWorkingDir;

    Writer w;
    w.u32(headerSize);
    w.bytes.insert(w.bytes.end(), std::begin(linkClassId), std::end(linkClassId));
    w.u32(flags);
    // Target attributes, times and size stay 0, which the format reads as "not
    // known": the target is not looked at (it may not exist on this system), and a
    // reader falls back to the file itself. Stating "normal file" could be wrong for
    // a folder or a hidden program, while 0 claims nothing.
    w.u32(0);            // FileAttributes
    w.zeros(3 * 8);      // CreationTime, AccessTime, WriteTime
    w.u32(0);            // FileSize
    w.u32(0);            // IconIndex: the target's first icon
    w.u32(showNormal);   // the program opens in a normal window
    w.u16(link.hotKey);  // 0 = no hot key
    w.zeros(2 + 4 + 4);  // Reserved1..3

    if (flags & hasLinkInfo) {
        std::vector<std::uint8_t> info = linkInfoFor(link.path, link.hostPath);
        w.bytes.insert(w.bytes.end(), info.begin(), info.end());
    }
    if (flags & hasWorkingDir) {
        w.u16(static_cast<std::uint16_t>(link.workingDirectory.size()));
        w.utf16(link.workingDirectory);
    }
    w.u32(0);   // terminal block
    return w.bytes;
}

std::vector<std::uint8_t> retargetShellLink(const std::vector<std::uint8_t>& bytes, const std::string& codePagePath,
                                            const std::string& unicodePath, std::string* error) {
    ShellLink check;
    if (!decodeShellLink(bytes, check, error)) return {};
    if (codePagePath.empty() || unicodePath.empty() || codePagePath.find('\0') != std::string::npos ||
        unicodePath.find('\0') != std::string::npos) {
        fail(error, "no target, or a NUL inside it");
        return {};
    }
    // The parts before the string data, each checked by the decode above.
    const Span file{&bytes, 0, bytes.size()};
    std::uint32_t flags = 0;
    file.u32(0x14, flags);
    std::size_t pos = headerSize;
    if (flags & hasLinkTargetIdList) skipIdList(file, pos, nullptr);
    if (flags & hasLinkInfo) {
        std::uint32_t infoSize = 0;
        file.u32(pos, infoSize);
        pos += infoSize;
    }
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + headerSize);
    const std::uint32_t newFlags = (flags & ~hasLinkTargetIdList) | hasLinkInfo;
    for (int i = 0; i < 4; ++i) out[0x14 + i] = static_cast<std::uint8_t>(newFlags >> (8 * i));
    const std::vector<std::uint8_t> info = linkInfoFor(codePagePath, unicodePath);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    return out;
}

bool decodeShellLink(const std::vector<std::uint8_t>& bytes, ShellLink& out, std::string* error) {
    const Span file{&bytes, 0, bytes.size()};
    std::uint32_t size, flags;
    std::uint16_t hotKey;
    if (!file.has(0, headerSize) || !file.u32(0, size)) return fail(error, "shorter than a link header");
    if (size != headerSize) return fail(error, "bad header size");
    if (std::memcmp(bytes.data() + 4, linkClassId, sizeof linkClassId) != 0) return fail(error, "not a shell link class id");
    file.u32(0x14, flags);
    file.u16(0x40, hotKey);

    ShellLink link;
    link.hotKey = hotKey;
    link.hasWorkingDirectory = false;
    std::size_t pos = headerSize;

    if ((flags & hasLinkTargetIdList) && !skipIdList(file, pos, error)) return false;

    if (flags & hasLinkInfo) {
        std::uint32_t infoSize;
        if (!file.u32(pos, infoSize)) return fail(error, "truncated link info");
        if (infoSize < linkInfoHeaderPlain || !file.has(pos, infoSize)) return fail(error, "bad link info size");
        if (!readLinkInfo(file.sub(pos, infoSize), link.path, error)) return false;
        pos += infoSize;
    }

    // Counted strings in their fixed order; the working directory is the one we keep.
    const bool unicode = flags & isUnicode;
    for (std::uint32_t flag : {hasName, hasRelativePath, hasWorkingDir, hasArguments, hasIconLocation}) {
        if (!(flags & flag)) continue;
        std::uint16_t count;
        if (!file.u16(pos, count)) return fail(error, "truncated string data");
        const std::size_t length = unicode ? 2u * count : count;
        if (!file.has(pos + 2, length)) return fail(error, "string data runs past the end");
        if (flag == hasWorkingDir) {
            const std::uint8_t* p = bytes.data() + pos + 2;
            if (unicode) {
                std::vector<std::uint16_t> units(count);
                for (std::size_t i = 0; i < count; ++i) units[i] = static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
                link.workingDirectory = toCp1252(Span::decodeUtf16(units.data(), units.size()));
            } else {
                link.workingDirectory.assign(reinterpret_cast<const char*>(p), count);
            }
            // Some writers count the terminator too.
            while (!link.workingDirectory.empty() && link.workingDirectory.back() == '\0') link.workingDirectory.pop_back();
            link.hasWorkingDirectory = true;
        }
        pos += 2 + length;
    }

    // Extra blocks: each led by its size and signature, until a size below 4.
    for (;;) {
        std::uint32_t blockSize;
        if (!file.u32(pos, blockSize)) return fail(error, "missing terminal block");
        if (blockSize < 4) break;
        if (blockSize < 8 || !file.has(pos, blockSize)) return fail(error, "bad extra data block size");
        pos += blockSize;
    }

    out = link;
    return true;
}

}  // namespace formats
