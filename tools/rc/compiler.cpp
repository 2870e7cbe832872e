/*
 * Compiles one script in a fixed order: load it, preprocess it into tokens, parse those into
 * resources, then thin out the dependency list. A script that cannot be read throws before any
 * later stage runs.
 */
#include "compiler.h"

#include "diagnostics.h"
#include "preprocessor.h"
#include "script_parser.h"

#include <algorithm>

namespace rc {

CompileResult CompileScript(FileSystem& files, const std::string& scriptPath, const CompileOptions& options)
{
    std::string path = NormalizePath(scriptPath);
    std::optional<LoadedFile> script = files.read(path);
    if (!script)
        throw CompileError("cannot open resource script '" + scriptPath + "'");

    Preprocessor preprocessor(files, PreprocessorOptions {options.includeDirs, options.defines});
    std::vector<Token> tokens = preprocessor.run(*script);

    CompileResult result;
    result.dependencies = preprocessor.filesRead();
    // The directory comes from the path as found, whose case may differ from the path asked for.
    ScriptContext context {files, DirectoryOf(script->path), options.includeDirs, result.dependencies};
    result.resources = ScriptParser(tokens, context).parse();

    // A file named twice is one dependency.
    std::vector<std::string> unique;
    // The first mention stays in place, so the order survives: a.rc, b.h, a.rc becomes a.rc, b.h.
    for (const std::string& d : result.dependencies) {
        if (std::find(unique.begin(), unique.end(), d) == unique.end())
            unique.push_back(d);
    }
    result.dependencies = std::move(unique);
    return result;
}

} // namespace rc
