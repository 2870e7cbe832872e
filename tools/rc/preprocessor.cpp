#include "preprocessor.h"

#include "builtin_symbols.h"
#include "codepage.h"
#include "expression.h"
#include "token_cursor.h"

#include <cctype>

namespace rc {

namespace {

constexpr int kMaxIncludeDepth = 32;
constexpr int kMaxExpansionDepth = 256;
constexpr size_t kMaxTokensPerLine = 1u << 20;

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t SkipSpaces(std::string_view s, size_t i)
{
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

size_t ReadIdentifier(std::string_view s, size_t i)
{
    if (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) {
        while (i < s.size() && IsIdentChar(s[i]))
            ++i;
    }
    return i;
}

// Replaces each comment by a blank; `inComment` carries a /* comment from line to line.
std::string StripComments(std::string_view line, bool& inComment)
{
    std::string out;
    size_t i = 0;
    while (i < line.size()) {
        if (inComment) {
            size_t close = line.find("*/", i);
            if (close == std::string_view::npos)
                return out;
            i = close + 2;
            inComment = false;
            out.push_back(' ');
            continue;
        }
        char c = line[i];
        if (c == '"') {
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"')
                j += line[j] == '\\' ? 2 : 1;
            j = j < line.size() ? j + 1 : line.size();
            out.append(line.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/')
            break;
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            inComment = true;
            i += 2;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

Token NumberToken(bool value, const Token& at)
{
    return Token {TokenKind::Number, value ? "1" : "0", at.file, at.line, at.codePage};
}

} // namespace

Preprocessor::Preprocessor(FileSystem& files, PreprocessorOptions options)
    : m_files(files)
    , m_options(std::move(options))
    , m_codePage(kCodePageWindows1252)
{
}

void Preprocessor::defineFromText(const std::string& name, const std::string& value)
{
    static const FileName kCommandLine = std::make_shared<const std::string>("<command line>");
    Macro macro;
    macro.body = Tokenize(value, kCommandLine, 1, m_codePage);
    m_macros[name] = std::move(macro);
}

const std::map<std::string, Preprocessor::Macro>& Preprocessor::BuiltinMacros()
{
    // The same for every compilation, so tokenized once.
    static const std::map<std::string, Macro> macros = [] {
        static const FileName kBuiltin = std::make_shared<const std::string>("<built-in>");
        std::map<std::string, Macro> table;
        for (const BuiltinSymbol* s = BuiltinSymbols(); !s->name.empty(); ++s)
            table[std::string(s->name)].body = Tokenize(s->value, kBuiltin, 1, kCodePageWindows1252);
        return table;
    }();
    return macros;
}

std::vector<Token> Preprocessor::run(const LoadedFile& script)
{
    m_macros = BuiltinMacros();
    for (const auto& [name, value] : m_options.defines)
        defineFromText(name, value);
    processFile(script, 0);
    Token end;
    end.file = std::make_shared<const std::string>(script.path);
    end.line = 0;
    for (const Token& t : m_output) {
        if (t.file && *t.file == script.path)
            end.line = t.line;
    }
    m_output.push_back(end);
    return std::move(m_output);
}

void Preprocessor::processFile(const LoadedFile& file, int depth)
{
    m_filesRead.push_back(file.path);
    FileState state {std::make_shared<const std::string>(file.path), DirectoryOf(file.path), {}};
    std::string_view text = file.bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
        m_codePage = kCodePageUtf8;
    }
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
        throw CompileError(
            {file.path, 1}, "UTF-16 text is not supported; save the file as Windows-1252 or UTF-8");

    size_t pos = 0;
    int lineNumber = 0;
    bool inComment = false;
    int commentLine = 0;
    while (pos < text.size()) {
        int firstLine = lineNumber + 1;
        std::string logical;
        for (;;) {
            size_t eol = text.find('\n', pos);
            std::string_view physical
                = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
            pos = eol == std::string_view::npos ? text.size() : eol + 1;
            ++lineNumber;
            if (!physical.empty() && physical.back() == '\r')
                physical.remove_suffix(1);
            if (!physical.empty() && physical.back() == '\\' && pos < text.size()) {
                logical.append(physical.substr(0, physical.size() - 1));
                continue;
            }
            logical.append(physical);
            break;
        }
        bool wasInComment = inComment;
        std::string clean = StripComments(logical, inComment);
        if (inComment && !wasInComment)
            commentLine = firstLine;
        size_t first = SkipSpaces(clean, 0);
        if (first < clean.size() && clean[first] == '#') {
            std::string rest = clean.substr(first + 1);
            Token at {TokenKind::Punct, "#", state.name, firstLine, m_codePage};
            std::vector<Token> tokens;
            if (state.active())
                tokens = Tokenize(rest, state.name, firstLine, m_codePage);
            directive(state, tokens.empty() ? std::vector<Token> {at} : tokens, rest, depth);
            continue;
        }
        if (!state.active())
            continue;
        m_expandedTokens = 0;
        expand(Tokenize(clean, state.name, firstLine, m_codePage), m_output, 0);
    }
    if (inComment)
        throw CompileError({*state.name, commentLine}, "unterminated comment");
    if (!state.conditionals.empty())
        Fail(state.conditionals.back().where, "unterminated conditional (#if without #endif)");
}

void Preprocessor::directive(
    FileState& state, const std::vector<Token>& activeTokens, const std::string& text, int depth)
{
    size_t nameStart = SkipSpaces(text, 0);
    size_t nameEnd = ReadIdentifier(text, nameStart);
    std::string name = text.substr(nameStart, nameEnd - nameStart);
    std::string rest = text.substr(nameEnd);
    const Token& at = activeTokens.front();
    Token where = at;
    where.file = state.name;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        Conditional c;
        c.where = where;
        c.parentActive = state.active();
        if (c.parentActive) {
            bool value;
            if (name == "if") {
                value = evaluate(activeTokens, 1, where);
            } else {
                if (activeTokens.size() < 2 || activeTokens[1].kind != TokenKind::Identifier)
                    Fail(where, "expected macro name after #" + name);
                value = m_macros.count(activeTokens[1].text) == (name == "ifdef" ? 1u : 0u);
            }
            c.active = value;
            c.taken = value;
        } else {
            c.taken = true;
        }
        state.conditionals.push_back(c);
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (state.conditionals.empty())
            Fail(where, "#" + name + " without #if");
        Conditional& c = state.conditionals.back();
        if (name == "endif") {
            state.conditionals.pop_back();
            return;
        }
        if (c.seenElse)
            Fail(where, "#" + name + " after #else");
        if (name == "else") {
            c.seenElse = true;
            c.active = c.parentActive && !c.taken;
            c.taken = true;
            return;
        }
        if (!c.parentActive || c.taken) {
            c.active = false;
            return;
        }
        // The tokens of an inactive line were not read; read this one now.
        std::vector<Token> tokens = Tokenize(text, state.name, where.line, m_codePage);
        c.active = evaluate(tokens, 1, where);
        c.taken = c.active;
        return;
    }
    if (!state.active())
        return;
    if (name.empty()) {
        if (SkipSpaces(text, 0) < text.size()
            && !std::isdigit(static_cast<unsigned char>(text[SkipSpaces(text, 0)])))
            Fail(where, "expected a directive after '#'");
        return; // the null directive, or a line marker
    }
    if (name == "include")
        include(state, where, rest, depth);
    else if (name == "define")
        define(where, rest);
    else if (name == "undef") {
        if (activeTokens.size() < 2 || activeTokens[1].kind != TokenKind::Identifier)
            Fail(where, "expected macro name after #undef");
        m_macros.erase(activeTokens[1].text);
    } else if (name == "pragma")
        pragma(state, activeTokens);
    else if (name == "error") {
        size_t start = SkipSpaces(rest, 0);
        Fail(where, "#error " + rest.substr(start));
    } else if (name != "line" && name != "warning" && name != "ident")
        Fail(where, "unknown directive '#" + name + "'");
}

void Preprocessor::include(FileState& state, const Token& at, const std::string& rest, int depth)
{
    size_t open = SkipSpaces(rest, 0);
    char close = open < rest.size() && rest[open] == '"' ? '"'
        : open < rest.size() && rest[open] == '<'        ? '>'
                                                         : 0;
    size_t end = close ? rest.find(close, open + 1) : std::string::npos;
    if (end == std::string::npos || end == open + 1)
        Fail(at, "expected \"file\" or <file> after #include");
    std::string name = NormalizePath(rest.substr(open + 1, end - open - 1));
    if (name.find('/') == std::string::npos && IsSystemResourceHeader(name))
        return;
    if (depth >= kMaxIncludeDepth)
        Fail(at, "#include nested too deeply");
    std::vector<std::string> candidates;
    if (close == '"')
        candidates.push_back(JoinPath(state.directory, name));
    if (name[0] != '/') {
        for (const std::string& dir : m_options.includeDirs)
            candidates.push_back(JoinPath(NormalizePath(dir), name));
    }
    for (const std::string& candidate : candidates) {
        std::optional<LoadedFile> file = m_files.read(candidate);
        if (!file)
            continue;
        if (!m_onceFiles.count(file->path))
            processFile(*file, depth + 1);
        return;
    }
    Fail(at, "cannot open include file '" + name + "'");
}

void Preprocessor::define(const Token& at, const std::string& rest)
{
    size_t nameStart = SkipSpaces(rest, 0);
    size_t nameEnd = ReadIdentifier(rest, nameStart);
    if (nameEnd == nameStart)
        Fail(at, "expected macro name after #define");
    std::string name = rest.substr(nameStart, nameEnd - nameStart);
    if (name == "defined")
        Fail(at, "'defined' cannot be defined as a macro");
    Macro macro;
    size_t bodyStart = nameEnd;
    if (nameEnd < rest.size() && rest[nameEnd] == '(') {
        macro.functionLike = true;
        size_t i = SkipSpaces(rest, nameEnd + 1);
        if (i < rest.size() && rest[i] == ')') {
            bodyStart = i + 1;
        } else {
            for (;;) {
                size_t paramEnd = ReadIdentifier(rest, i);
                if (paramEnd == i)
                    Fail(at, "expected parameter name in the definition of '" + name + "'");
                macro.params.push_back(rest.substr(i, paramEnd - i));
                i = SkipSpaces(rest, paramEnd);
                if (i < rest.size() && rest[i] == ',') {
                    i = SkipSpaces(rest, i + 1);
                    continue;
                }
                if (i < rest.size() && rest[i] == ')')
                    break;
                Fail(at, "expected ',' or ')' in the parameters of '" + name + "'");
            }
            bodyStart = i + 1;
        }
    }
    macro.body = Tokenize(std::string_view(rest).substr(bodyStart), at.file, at.line, m_codePage);
    m_macros[name] = std::move(macro);
}

void Preprocessor::pragma(FileState& state, const std::vector<Token>& tokens)
{
    if (tokens.size() < 2)
        return;
    const Token& what = tokens[1];
    if (what.is(TokenKind::Identifier, "once")) {
        m_onceFiles.insert(*state.name);
        return;
    }
    if (!what.is(TokenKind::Identifier, "code_page"))
        return;
    if (tokens.size() < 5 || !tokens[2].isPunct("(") || !tokens[4].isPunct(")"))
        Fail(what, "expected code_page(number)");
    if (tokens[3].isKeyword("DEFAULT")) {
        m_codePage = kCodePageWindows1252;
        return;
    }
    if (tokens[3].kind != TokenKind::Number)
        Fail(tokens[3], "expected code page number, found " + Describe(tokens[3]));
    auto codePage = static_cast<int>(ParseNumber(tokens[3]).value);
    if (!IsSupportedCodePage(codePage))
        Fail(tokens[3], "unsupported code page " + std::to_string(codePage) + " (1252 and 65001 are)");
    m_codePage = codePage;
}

bool Preprocessor::evaluate(const std::vector<Token>& tokens, size_t from, const Token& at)
{
    std::vector<Token> replaced;
    for (size_t i = from; i < tokens.size(); ++i) {
        if (!tokens[i].is(TokenKind::Identifier, "defined")) {
            replaced.push_back(tokens[i]);
            continue;
        }
        bool paren = i + 1 < tokens.size() && tokens[i + 1].isPunct("(");
        size_t nameIndex = i + (paren ? 2 : 1);
        if (nameIndex >= tokens.size() || tokens[nameIndex].kind != TokenKind::Identifier)
            Fail(tokens[i], "expected macro name after 'defined'");
        if (paren && (nameIndex + 1 >= tokens.size() || !tokens[nameIndex + 1].isPunct(")")))
            Fail(tokens[nameIndex], "expected ')' after 'defined(" + tokens[nameIndex].text + "'");
        replaced.push_back(NumberToken(m_macros.count(tokens[nameIndex].text) != 0, tokens[i]));
        i = nameIndex + (paren ? 1 : 0);
    }
    std::vector<Token> expanded;
    m_expandedTokens = 0;
    expand(replaced, expanded, 0);
    Token end {TokenKind::End, "end of line", at.file, at.line, at.codePage};
    expanded.push_back(end);
    TokenCursor cursor(expanded);
    ExpressionParser parser(cursor, ExpressionMode::Conditional);
    int64_t value = parser.parse("expression after #if");
    if (!cursor.atEnd())
        cursor.failExpected("end of the #if expression");
    return value != 0;
}

size_t Preprocessor::collectArguments(
    const std::vector<Token>& in, size_t open, std::vector<std::vector<Token>>& args)
{
    int nesting = 0;
    args.assign(1, {});
    for (size_t i = open + 1; i < in.size(); ++i) {
        const Token& t = in[i];
        if (t.isPunct("(")) {
            ++nesting;
        } else if (t.isPunct(")")) {
            if (nesting == 0)
                return i + 1;
            --nesting;
        } else if (t.isPunct(",") && nesting == 0) {
            args.emplace_back();
            continue;
        }
        args.back().push_back(t);
    }
    Fail(in[open - 1], "unterminated argument list of macro '" + in[open - 1].text + "'");
}

void Preprocessor::expand(const std::vector<Token>& in, std::vector<Token>& out, int depth)
{
    if (depth > kMaxExpansionDepth)
        Fail(in.empty() ? Token {} : in.front(), "macro expansion nested too deeply");
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        auto found = t.kind == TokenKind::Identifier && !m_expanding.count(t.text) ? m_macros.find(t.text)
                                                                                   : m_macros.end();
        if (found == m_macros.end()) {
            if (++m_expandedTokens > kMaxTokensPerLine)
                Fail(t, "macro expansion too large");
            out.push_back(t);
            continue;
        }
        const Macro& macro = found->second;
        std::vector<Token> replacement;
        if (!macro.functionLike) {
            replacement = macro.body;
        } else {
            if (i + 1 >= in.size() || !in[i + 1].isPunct("(")) {
                out.push_back(t);
                continue;
            }
            std::vector<std::vector<Token>> args;
            size_t after = collectArguments(in, i + 1, args);
            if (macro.params.empty() && args.size() == 1 && args[0].empty())
                args.clear();
            if (args.size() != macro.params.size())
                Fail(t,
                    "macro '" + t.text + "' takes " + std::to_string(macro.params.size())
                        + " arguments, given " + std::to_string(args.size()));
            for (const Token& b : macro.body) {
                size_t p = 0;
                while (p < macro.params.size()
                    && !(b.kind == TokenKind::Identifier && b.text == macro.params[p]))
                    ++p;
                if (p == macro.params.size()) {
                    replacement.push_back(b);
                    continue;
                }
                expand(args[p], replacement, depth + 1);
            }
            i = after - 1;
        }
        for (Token& r : replacement) {
            r.file = t.file;
            r.line = t.line;
        }
        std::string name = found->first;
        m_expanding.insert(name);
        expand(replacement, out, depth + 1);
        m_expanding.erase(name);
    }
}

} // namespace rc
