// The JSON libraries kodrin-lsp could use, on the message that costs most: the didOpen of sqlite3.c.
// Each run parses the whole message and takes out the document's text, as the server must.
//
//   lsp_json_bench simdjson|rapidjson|nlohmann [RUNS]
//
// Prints the median wall time of a parse and extraction; bench/run measures the peak memory of
// the process (one library per process, so the figures do not mix).
#include "BenchCorpus.h"

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

std::string DidOpen(const std::string& text)
{
    return "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":"
           "{\"uri\":\"file:///tmp/sqlite3.c\",\"languageId\":\"c\",\"version\":1,\"text\":\""
        + Escape(text) + "\"}}}";
}

// Each returns the extracted text's length, so that nothing is optimised away.
size_t WithSimdjson(const std::string& message, std::string& text)
{
    static simdjson::ondemand::parser parser;
    simdjson::padded_string padded(message);
    simdjson::ondemand::document doc = parser.iterate(padded);
    std::string_view value = doc["params"]["textDocument"]["text"].get_string();
    text.assign(value.data(), value.size());
    return text.size();
}

size_t WithRapidjson(std::string message, std::string& text)
{
    rapidjson::Document doc;
    doc.ParseInsitu<rapidjson::kParseDefaultFlags>(message.data());
    if (doc.HasParseError())
        return 0;
    const rapidjson::Value& value = doc["params"]["textDocument"]["text"];
    text.assign(value.GetString(), value.GetStringLength());
    return text.size();
}

size_t WithNlohmann(const std::string& message, std::string& text)
{
    nlohmann::json doc = nlohmann::json::parse(message);
    text = doc["params"]["textDocument"]["text"].get<std::string>();
    return text.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: lsp_json_bench simdjson|rapidjson|nlohmann [RUNS]\n");
        return 2;
    }
    const std::string& source = kodrin::bench::SqliteSource();
    if (source.empty())
        return 1;
    std::string library = argv[1];
    int runs = argc > 2 ? atoi(argv[2]) : 9;
    std::string message = DidOpen(source);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        std::string text;
        auto start = std::chrono::steady_clock::now();
        size_t got = 0;
        if (library == "simdjson")
            got = WithSimdjson(message, text);
        else if (library == "rapidjson")
            got = WithRapidjson(message, text);
        else if (library == "nlohmann")
            got = WithNlohmann(message, text);
        else {
            fprintf(stderr, "unknown library %s\n", library.c_str());
            return 2;
        }
        auto end = std::chrono::steady_clock::now();
        if (got != source.size() || text != source) {
            fprintf(stderr, "%s: the text came back different\n", library.c_str());
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    printf("%s\t%zu\t%.2f\n", library.c_str(), message.size(), times[times.size() / 2]);
    return 0;
}
