#include "diphone/unit_index.h"

#include <algorithm>

namespace diphone {

std::vector<IndexRecord> decodeIndex(const std::vector<std::uint8_t>& bytes) {
    std::vector<IndexRecord> records;
    records.reserve(bytes.size() / indexRecordSize);
    for (std::size_t at = 0; at + indexRecordSize <= bytes.size(); at += indexRecordSize) {
        const std::uint8_t* r = &bytes[at];
        IndexRecord record;
        record.name.assign(reinterpret_cast<const char*>(r + 1), std::min<std::size_t>(r[0], indexNameLength));
        record.samples = static_cast<std::uint16_t>(r[9] | r[10] << 8);
        record.offset = static_cast<std::uint32_t>(r[11] | r[12] << 8 | r[13] << 16 | static_cast<std::uint32_t>(r[14]) << 24);
        records.push_back(std::move(record));
    }
    return records;
}

void encodeIndexRecord(const IndexRecord& record, std::vector<std::uint8_t>& out) {
    std::uint8_t r[indexRecordSize] = {};
    const std::size_t length = std::min(record.name.size(), indexNameLength);
    r[0] = static_cast<std::uint8_t>(length);
    std::copy_n(record.name.begin(), length, r + 1);
    r[9] = static_cast<std::uint8_t>(record.samples);
    r[10] = static_cast<std::uint8_t>(record.samples >> 8);
    for (int b = 0; b < 4; ++b) r[11 + b] = static_cast<std::uint8_t>(record.offset >> (8 * b));
    out.insert(out.end(), r, r + indexRecordSize);
}

}  // namespace diphone
