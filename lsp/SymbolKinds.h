// The protocol's symbol kind for an outline entry, chosen from the keyword of the row that
// accepted it (docs/SYMBOL-KINDS.md is the table).
#pragma once

#include <string_view>

// The kinds of the protocol that the table uses.
enum SymbolKind {
    SYMBOL_MODULE = 2,
    SYMBOL_NAMESPACE = 3,
    SYMBOL_CLASS = 5,
    SYMBOL_METHOD = 6,
    SYMBOL_PROPERTY = 7,
    SYMBOL_ENUM = 10,
    SYMBOL_INTERFACE = 11,
    SYMBOL_FUNCTION = 12,
    SYMBOL_VARIABLE = 13,
    SYMBOL_CONSTANT = 14,
    SYMBOL_KEY = 20,
    SYMBOL_STRUCT = 23,
    SYMBOL_OPERATOR = 25,
    SYMBOL_TYPE_PARAMETER = 26,
};

// By the row's keyword when it is one the table knows (a stored table may hold other texts than
// the defaults, such as "enum "), else by the row's place.
SymbolKind SymbolKindOf(int row, std::string_view keyword);
