// RapidJSON as kodrin-lsp uses it: messages are parsed in place, with the parser's own stack
// (so that deep nesting cannot exhaust ours) and the encoding checked; answers are written into
// one buffer that keeps its memory from answer to answer.
#pragma once

#if defined(__x86_64__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#define RAPIDJSON_HAS_STDSTRING 1

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string_view>

using JsonValue = rapidjson::Value;
using JsonDocument = rapidjson::Document;
using JsonBuffer = rapidjson::StringBuffer;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

enum : unsigned {
    JSON_PARSE_FLAGS
    = rapidjson::kParseInsituFlag | rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag
};

// A member of an object, or null when the value is no object or has no such member.
inline const JsonValue* Member(const JsonValue* object, const char* name)
{
    if (!object || !object->IsObject())
        return nullptr;
    auto found = object->FindMember(name);
    return found == object->MemberEnd() ? nullptr : &found->value;
}

inline bool GetString(const JsonValue* value, std::string_view& text)
{
    if (!value || !value->IsString())
        return false;
    text = std::string_view(value->GetString(), value->GetStringLength());
    return true;
}

// A non-negative integer that fits in 32 bits, as positions and line numbers are.
inline bool GetUInt(const JsonValue* value, uint32_t& number)
{
    if (!value || !value->IsUint())
        return false;
    number = value->GetUint();
    return true;
}

inline void WriteString(JsonWriter& writer, std::string_view text)
{
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

inline void WriteKey(JsonWriter& writer, std::string_view text)
{
    writer.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}
