#include "lexer.h"

#include <cctype>

namespace kodrin::midl {

namespace {

class Lexer {
public:
    Lexer(const std::string& file, std::string_view source)
        : m_file(file)
        , m_src(source)
    {
    }

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        while (true) {
            SkipBlanksAndComments();
            if (AtEnd())
                break;
            // uuid(...) holds a GUID that does not tokenise as C: take its text as it stands.
            if (tokens.size() >= 2 && tokens.back().text == "("
                && tokens[tokens.size() - 2].kind == TokenKind::Identifier
                && tokens[tokens.size() - 2].text == "uuid" && Peek() != '"') {
                tokens.push_back(ReadUuid());
                continue;
            }
            tokens.push_back(ReadToken());
        }
        tokens.push_back({TokenKind::End, "", m_line});
        return tokens;
    }

private:
    bool AtEnd() const { return m_pos >= m_src.size(); }
    char Peek(size_t ahead = 0) const { return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : '\0'; }

    [[noreturn]] void Fail(const std::string& message) const
    {
        throw CompileError({m_file, m_line}, message);
    }

    void Advance()
    {
        if (m_src[m_pos] == '\n') {
            ++m_line;
            m_atLineStart = true;
        } else if (!isspace(static_cast<unsigned char>(m_src[m_pos]))) {
            m_atLineStart = false;
        }
        ++m_pos;
    }

    void SkipBlanksAndComments()
    {
        while (!AtEnd()) {
            char c = Peek();
            if (isspace(static_cast<unsigned char>(c))) {
                Advance();
            } else if (c == '/' && Peek(1) == '/') {
                while (!AtEnd() && Peek() != '\n')
                    Advance();
            } else if (c == '/' && Peek(1) == '*') {
                int startLine = m_line;
                Advance();
                Advance();
                while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/'))
                    Advance();
                if (AtEnd())
                    throw CompileError({m_file, startLine}, "unterminated comment: expected '*/'");
                Advance();
                Advance();
            } else if (c == '#' && m_atLineStart) {
                SkipPreprocessorLine();
            } else {
                return;
            }
        }
    }

    // A directive runs to the end of its line, continued by a trailing backslash.
    void SkipPreprocessorLine()
    {
        while (!AtEnd() && Peek() != '\n') {
            if (Peek() == '\\' && Peek(1) == '\n')
                Advance();
            Advance();
        }
    }

    Token ReadToken()
    {
        char c = Peek();
        Token token;
        token.line = m_line;
        if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = TokenKind::Identifier;
            while (!AtEnd() && (isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_')) {
                token.text += Peek();
                Advance();
            }
            return token;
        }
        if (isdigit(static_cast<unsigned char>(c))) {
            token.kind = TokenKind::Number;
            while (!AtEnd() && (isalnum(static_cast<unsigned char>(Peek())) || Peek() == '.')) {
                token.text += Peek();
                Advance();
            }
            return token;
        }
        if (c == '"')
            return ReadString();
        static const std::string_view punct = "[](){};,*=:-.";
        if (punct.find(c) != std::string_view::npos) {
            token.kind = TokenKind::Punct;
            token.text = std::string(1, c);
            Advance();
            return token;
        }
        Fail(std::string("unexpected character '") + c + "'");
    }

    Token ReadString()
    {
        Token token {TokenKind::String, "", m_line};
        Advance();
        while (true) {
            if (AtEnd() || Peek() == '\n')
                Fail("unterminated string: expected '\"'");
            char c = Peek();
            Advance();
            if (c == '"')
                return token;
            if (c != '\\') {
                token.text += c;
                continue;
            }
            if (AtEnd())
                Fail("unterminated string: expected '\"'");
            char e = Peek();
            Advance();
            switch (e) {
            case 'n':
                token.text += '\n';
                break;
            case 't':
                token.text += '\t';
                break;
            case '\\':
                token.text += '\\';
                break;
            case '"':
                token.text += '"';
                break;
            default:
                Fail(std::string("unknown escape '\\") + e + "' in a string");
            }
        }
    }

    Token ReadUuid()
    {
        Token token {TokenKind::Uuid, "", m_line};
        while (!AtEnd() && Peek() != ')' && Peek() != '\n') {
            if (!isspace(static_cast<unsigned char>(Peek())))
                token.text += Peek();
            Advance();
        }
        return token;
    }

    const std::string& m_file;
    std::string_view m_src;
    size_t m_pos = 0;
    int m_line = 1;
    bool m_atLineStart = true;
};

} // namespace

std::vector<Token> Tokenize(const std::string& file, std::string_view source)
{
    return Lexer(file, source).Run();
}

} // namespace kodrin::midl
