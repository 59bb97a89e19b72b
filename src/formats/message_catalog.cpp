#include "formats/message_catalog.h"

#include <cstdint>

namespace formats {

namespace {
constexpr std::uint32_t magic = 0x950412de;

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool bigEndian = false;

    bool number(std::size_t at, std::uint32_t& out) const {
        if (at > bytes_.size() || bytes_.size() - at < 4) return false;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            auto byte = static_cast<std::uint8_t>(bytes_[at + static_cast<std::size_t>(bigEndian ? i : 3 - i)]);
            v = (v << 8) | byte;
        }
        out = v;
        return true;
    }
    // The text of entry `index` of the table at `table`, up to its first NUL (the
    // plural forms follow it).
    bool text(std::uint32_t table, std::uint32_t index, std::string& out) const {
        std::uint32_t length = 0, offset = 0;
        std::size_t at = std::size_t{table} + std::size_t{index} * 8;
        if (!number(at, length) || !number(at + 4, offset)) return false;
        if (offset > bytes_.size() || bytes_.size() - offset < std::size_t{length} + 1) return false;
        out.assign(bytes_, offset, length);
        if (std::size_t nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
        return true;
    }

private:
    const std::string& bytes_;
};
}  // namespace

bool parseMessageCatalog(const std::string& bytes, MessageCatalog& catalog) {
    catalog.clear();
    Reader reader(bytes);
    std::uint32_t first = 0;
    if (!reader.number(0, first)) return false;
    if (first != magic) {
        reader.bigEndian = true;
        if (!reader.number(0, first) || first != magic) return false;
    }
    std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
    if (!reader.number(4, revision) || !reader.number(8, count) || !reader.number(12, originals) ||
        !reader.number(16, translations))
        return false;
    if ((revision >> 16) > 1) return false;   // a major revision changes the layout
    if (count > bytes.size() / 8) return false;   // more entries than the file could index
    MessageCatalog read;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string original, translation;
        if (!reader.text(originals, i, original) || !reader.text(translations, i, translation)) return false;
        // "context\4text" answers only a lookup with that context, which the programs never make.
        if (original.find('\4') != std::string::npos) continue;
        if (!original.empty() && !translation.empty()) read.emplace(std::move(original), std::move(translation));
    }
    catalog = std::move(read);
    return true;
}

}  // namespace formats
