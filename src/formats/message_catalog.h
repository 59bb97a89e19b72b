// Compiled message catalogs (the .mo files msgfmt writes from a .po file): each
// original text with its translation. The file is a header of seven 32-bit numbers
// in the writer's byte order (magic 0x950412de, revision, count, the offsets of the
// originals' and the translations' tables, and a hash table we do not need), then two
// tables of (length, offset) pairs pointing at NUL-ended strings. A plural keeps only
// its first form; an entry with a context (nothing looks one up), the catalog's own
// header (the empty original) and untranslated entries are left out, so a lookup that
// finds nothing means "print the original".
#pragma once

#include <map>
#include <string>

namespace formats {

using MessageCatalog = std::map<std::string, std::string>;

// The catalog the bytes hold; false (and an empty catalog) when they are no catalog,
// are of a revision this reader does not know, or point outside themselves.
bool parseMessageCatalog(const std::string& bytes, MessageCatalog& catalog);

}  // namespace formats
