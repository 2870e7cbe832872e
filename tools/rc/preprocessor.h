// The C preprocessor as resource scripts use it: comments, #include, object-like and simple
// function-like #define, #undef, conditionals, and #pragma code_page.
#pragma once

#include "file_system.h"
#include "token.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc {

struct PreprocessorOptions {
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines; // name, value ("1" when none given)
};

class Preprocessor {
public:
    Preprocessor(FileSystem& files, PreprocessorOptions options);

    // The tokens of the whole script, ending with an End token.
    std::vector<Token> run(const LoadedFile& script);

    // Every file read, the script first.
    const std::vector<std::string>& filesRead() const { return m_filesRead; }

private:
    struct Macro {
        bool functionLike = false;
        std::vector<std::string> params;
        std::vector<Token> body;
    };
    struct Conditional {
        Token where;
        bool parentActive = true;
        bool active = false;
        bool taken = false; // some branch was taken already
        bool seenElse = false;
    };
    struct FileState {
        FileName name;
        std::string directory;
        std::vector<Conditional> conditionals;
        bool active() const { return conditionals.empty() || conditionals.back().active; }
    };

    void processFile(const LoadedFile& file, int depth);
    void directive(FileState& state, const std::vector<Token>& tokens, const std::string& text, int depth);
    void include(FileState& state, const Token& at, const std::string& rest, int depth);
    void define(const Token& at, const std::string& rest);
    void pragma(FileState& state, const std::vector<Token>& tokens);
    bool evaluate(const std::vector<Token>& tokens, size_t from, const Token& at);
    void defineFromText(const std::string& name, const std::string& value);
    static const std::map<std::string, Macro>& BuiltinMacros();

    void expand(const std::vector<Token>& in, std::vector<Token>& out, int depth);
    size_t collectArguments(const std::vector<Token>& in, size_t open, std::vector<std::vector<Token>>& args);

    FileSystem& m_files;
    PreprocessorOptions m_options;
    std::map<std::string, Macro> m_macros;
    std::set<std::string> m_expanding;
    std::set<std::string> m_onceFiles;
    std::vector<std::string> m_filesRead;
    std::vector<Token> m_output;
    int m_codePage;
    size_t m_expandedTokens = 0;
};

} // namespace rc
