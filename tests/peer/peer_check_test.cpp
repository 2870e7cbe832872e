// Our midl and rc against an independent implementation of the same formats (Debian's
// wine64-tools: widl, wrc): every .odl/.idl and .rc of the tree is compiled by both, and the
// results compared as our oleaut32 and as a reader of this test's own see them. Differences that
// the system's readers do not see are listed once, below, each with its reason.
#include "compiler.h"
#include "file_system.h"
#include "msft_peer_reader.h"
#include "msft_writer.h"
#include "res_reader.h"
#include "resource_differences.h"
#include "typelib_testing.h"

#include "../../tools/rc/compiler.h"
#include "kodrin_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace kodrin::peer {
namespace {

std::string FindTool(const char* name)
{
    std::vector<std::string> dirs;
    if (const char* path = getenv("PATH")) {
        std::string p = path;
        for (size_t start = 0, end; start <= p.size(); start = end + 1) {
            end = p.find(':', start);
            if (end == std::string::npos)
                end = p.size();
            dirs.push_back(p.substr(start, end - start));
        }
    }
    dirs.push_back("/usr/lib/wine");
    for (const std::string& dir : dirs)
        for (std::string candidate : {std::string(name), std::string(name) + "-stable"})
            if (access((dir + "/" + candidate).c_str(), X_OK) == 0)
                return dir + "/" + candidate;
    return {};
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::string s = test::ReadFileBytes(path);
    return {s.begin(), s.end()};
}

int RunCommand(const std::string& command, std::string& output)
{
    std::string full = command + " 2>&1";
    FILE* p = popen(full.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    return pclose(p);
}

std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// The tree's sources of one kind, build folders left out.
std::vector<std::string> SourcesEndingIn(std::initializer_list<const char*> extensions)
{
    std::vector<std::string> out;
    fs::path root = KODRIN_SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string leaf = it->path().filename().string();
        if (it->is_directory() && (leaf.rfind("build", 0) == 0 || leaf[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        for (const char* ext : extensions)
            if (it->is_regular_file() && it->path().extension() == ext)
                out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Relative(const std::string& path)
{
    return fs::relative(path, KODRIN_SOURCE_DIR).string();
}

class PeerCheck : public testing::Test {
protected:
    void SetUp() override
    {
        m_widl = FindTool("widl");
        m_wrc = FindTool("wrc");
        ASSERT_FALSE(m_widl.empty() || m_wrc.empty())
            << "widl and wrc are missing: run .ci/need widl-stable=wine64-tools (or apt-get install "
               "wine64-tools)";
        // Imports resolve through the registry, as in the studio.
        for (const char* file : {"stdole2.tlb", "devshl.dll", "devdbg.pkg"}) {
            std::string path = std::string(KODRIN_TYPELIB_DIR) + "/" + file;
            HRESULT hr = E_FAIL;
            ComRef<ITypeLib> lib = test::LoadLibraryFile(path, &hr);
            ASSERT_EQ(hr, S_OK) << path;
            ASSERT_EQ(test::Register(lib.get(), path), S_OK) << path;
        }
    }
    std::string m_widl, m_wrc;
    test::TempDir m_dir;
};

// ---- Type libraries -------------------------------------------------------------------------------

// A difference the system's readers do not see: the kind of line, and which of them, and why.
struct AllowedDifference {
    const char* kind;
    std::function<bool(const std::string& ours, const std::string& peer)> applies;
    const char* reason;
};

bool Contains(const std::string& s, const char* part)
{
    return s.find(part) != std::string::npos;
}

const AllowedDifference kAllowedTypeLibDifferences[] = {
    {"vtable",
        [](const std::string& o, const std::string& p) {
            return Contains(o, " dispatch ") && Contains(p, " dispatch ");
        },
        "a pure dispinterface: widl stores only its methods' slots, we store IDispatch's seven and one per "
        "method, "
        "from which the system's reader counts its functions (a dual or vtable interface must agree)"},
    {"base",
        [](const std::string& o, const std::string& p) {
            return p.empty() && Contains(o, "00020400-0000-0000-c000");
        },
        "a pure dispinterface's IDispatch: widl leaves it out of the record and still counts one implemented "
        "type; readers give IDispatch either way"},
    {"param",
        [](const std::string& o, const std::string& p) {
            return Contains(p, ".0 - ") && Contains(o, "flags 0x1");
        },
        "a property's put: widl leaves its one parameter unnamed; callers pass it by DISPID_PROPERTYPUT, "
        "never "
        "by name"},
    {"importfile", [](const std::string& o, const std::string& p) { return p.empty(); },
        "an importlib() that no type uses: widl writes no record of it, we keep one; a use would show in the "
        "line of the type that refers to it"},
    {"importfile",
        [](const std::string& o, const std::string& p) {
            std::regex lcid(" lcid 0x[0-9a-f]+ ");
            return std::regex_replace(o, lcid, " ") == std::regex_replace(p, lcid, " ");
        },
        "an imported library's locale: widl writes the importing library's, we the imported one's own (0 for "
        "stdole2); LoadRegTypeLib falls back from a language to neutral either way"},
    {"library",
        [](const std::string& o, const std::string& p) {
            return Contains(o, " lcid 0x0 ")
                && std::regex_replace(p, std::regex(" lcid 0x[0-9a-f]+ "), " lcid 0x0 ") == o;
        },
        "no lcid() in the source: widl writes 0x409, we 0 (LOCALE_NEUTRAL); both hash names with the same "
        "table"},
};

// A source widl cannot compile, or compiles leaving part out, and why.
const std::map<std::string, const char*> kWidlCannotCompile = {
    {"platform/oleaut32/stdole2.idl",
        "defines IUnknown and IDispatch itself, which widl takes from oaidl.idl"},
    {"fuzz/seeds/midl/stdole2.idl", "the same file, as a fuzz seed"},
    {"fuzz/seeds/midl/small.odl", "a fuzz seed that defines IUnknown and IDispatch itself"},
    {"fuzz/seeds/midl/module.odl",
        "a module's constants, which widl 8 leaves out of the library (its module "
        "has no members); oleaut32's tests read ours back"},
    {"res/Kodrin.odl",
        "its co-classes name interfaces of devshl.dll and devdbg.pkg, which widl 8 takes only "
        "from sources, never from an importlib()"},
};

// Our midl's library of a source.
std::vector<uint8_t> OurLibrary(const std::string& path)
{
    midl::CompileOptions options;
    options.includeDirs.push_back(KODRIN_TYPELIB_DIR);
    std::string text = test::ReadFileBytes(path);
    return midl::WriteMsft(midl::Compile(path, text, options));
}

// Lines keyed by what they describe: "func IFoo.Bar#0" and the like.
std::map<std::string, std::string> Keyed(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> out;
    for (const std::string& line : lines) {
        size_t first = line.find(' ');
        size_t second = line.find(' ', first + 1);
        out.emplace(line.substr(0, second), line);
    }
    return out;
}

// Everything our oleaut32 reads of the library: each type, function and variable comes back.
void LoadsCompletely(
    const std::string& path, const std::vector<std::string>& described, const std::string& source)
{
    HRESULT hr = E_FAIL;
    ComRef<ITypeLib> lib = test::LoadLibraryFile(path, &hr);
    ASSERT_EQ(hr, S_OK) << source << ": our oleaut32 cannot load widl's library";
    size_t types = 0, funcs = 0, vars = 0;
    for (const std::string& line : described) {
        types += line.rfind("type ", 0) == 0;
        funcs += line.rfind("func ", 0) == 0;
        vars += line.rfind("var ", 0) == 0;
    }
    ASSERT_EQ(lib->GetTypeInfoCount(), types) << source;
    size_t seenFuncs = 0, seenVars = 0;
    for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
        ComRef<ITypeInfo> info;
        ASSERT_EQ(lib->GetTypeInfo(i, info.put()), S_OK) << source;
        TYPEATTR attr = test::AttrOf(info.get());
        // A dual interface's dispatch view lists its bases' functions too; its vtable view its own.
        UINT ownFuncs = attr.cFuncs;
        if (attr.typekind == TKIND_DISPATCH && (attr.wTypeFlags & TYPEFLAG_FDUAL))
            ownFuncs = test::AttrOf(test::VtableView(info.get()).get()).cFuncs;
        for (UINT f = 0; f < attr.cFuncs; ++f) {
            FUNCDESC* d = nullptr;
            ASSERT_EQ(info->GetFuncDesc(f, &d), S_OK) << source << " type " << i << " function " << f;
            info->ReleaseFuncDesc(d);
        }
        for (UINT v = 0; v < attr.cVars; ++v) {
            VARDESC* d = nullptr;
            ASSERT_EQ(info->GetVarDesc(v, &d), S_OK) << source << " type " << i << " variable " << v;
            if (d->varkind == VAR_CONST) {
                EXPECT_NE(d->lpvarValue, nullptr);
            }
            info->ReleaseVarDesc(d);
        }
        seenVars += attr.cVars;
        seenFuncs += ownFuncs;
    }
    EXPECT_EQ(seenVars, vars) << source;
    EXPECT_EQ(seenFuncs, funcs) << source;
}

TEST_F(PeerCheck, EveryTypeLibraryReadsAsWidlsDoes)
{
    std::vector<std::string> sources = SourcesEndingIn({".odl", ".idl"});
    ASSERT_GE(sources.size(), 5u);
    size_t compared = 0;
    std::set<std::string> reasonsUsed;
    for (const std::string& source : sources) {
        std::string rel = Relative(source);
        if (rel.rfind("platform/oleaut32/tests/typelib/widl/", 0) == 0)
            continue; // widl's own fixtures, which our midl is not meant to compile
        if (auto it = kWidlCannotCompile.find(rel); it != kWidlCannotCompile.end()) {
            reasonsUsed.insert(it->second);
            continue;
        }
        SCOPED_TRACE(rel);
        std::vector<uint8_t> ours = OurLibrary(source);
        std::string wrapper = m_dir.file("wrap.idl"), peerFile = m_dir.file("peer.tlb");
        std::ofstream(wrapper) << "import \"oaidl.idl\";\n#include \"" << fs::path(source).filename().string()
                               << "\"\n";
        std::string log;
        int status = RunCommand(Quote(m_widl) + " --win32 -t -I /usr/include/wine/wine/windows -I "
                + Quote(fs::path(source).parent_path().string()) + " -L " + Quote(KODRIN_TYPELIB_DIR) + " -o "
                + Quote(peerFile) + " " + Quote(wrapper),
            log);
        ASSERT_EQ(status, 0) << "widl failed on " << rel << ":\n" << log;
        std::vector<std::string> ourLines = DescribeMsft(ours);
        std::vector<std::string> peerLines = DescribeMsft(ReadBytes(peerFile));
        std::map<std::string, std::string> o = Keyed(ourLines), p = Keyed(peerLines);
        std::set<std::string> keys;
        for (auto& [k, v] : o)
            keys.insert(k);
        for (auto& [k, v] : p)
            keys.insert(k);
        for (const std::string& key : keys) {
            std::string a = o.count(key) ? o[key] : "", b = p.count(key) ? p[key] : "";
            if (a == b)
                continue;
            const AllowedDifference* allowed = nullptr;
            for (const AllowedDifference& d : kAllowedTypeLibDifferences)
                if (key.rfind(std::string(d.kind) + " ", 0) == 0 && d.applies(a, b))
                    allowed = &d;
            if (allowed) {
                reasonsUsed.insert(allowed->reason);
                continue;
            }
            ADD_FAILURE() << rel << ": ours  " << (a.empty() ? "(none)" : a) << "\n"
                          << rel << ": widl  " << (b.empty() ? "(none)" : b);
        }
        LoadsCompletely(peerFile, peerLines, rel);
        ++compared;
    }
    EXPECT_GE(compared, 5u);
    // The lists say what is true today: an entry nothing needs any more is taken off.
    for (const AllowedDifference& d : kAllowedTypeLibDifferences)
        EXPECT_TRUE(reasonsUsed.count(d.reason)) << "no library shows this difference any more: " << d.reason;
    for (const auto& [path, reason] : kWidlCannotCompile)
        EXPECT_TRUE(reasonsUsed.count(reason)) << path << " is not in the tree any more";
}

// ---- Resources ------------------------------------------------------------------------------------

// The include folders the build gives each script.
std::map<std::string, std::vector<std::string>> ScriptIncludes()
{
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(KODRIN_RESOURCE_SCRIPTS);
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::vector<std::string> dirs;
        std::string rest = line.substr(eq + 1);
        for (size_t start = 0, end; start < rest.size(); start = end + 1) {
            end = rest.find(',', start);
            if (end == std::string::npos)
                end = rest.size();
            std::string part = rest.substr(start, end - start);
            if (part != "-I" && !part.empty())
                dirs.push_back(part);
        }
        out.emplace(line.substr(0, eq), dirs); // the first target's folders
    }
    return out;
}

// What wrc needs that our rc has built in: the platform's headers, and the one constant of
// afxres.h that the scripts use.
const char kAfxresShim[]
    = "#include <windows.h>\n#include <commctrl.h>\n#ifndef IDC_STATIC\n#define IDC_STATIC (-1)\n#endif\n";

// A script that is not compared, and why.
const std::map<std::string, const char*> kScriptsNotCompared = {
    {"fuzz/seeds/rc/sample.rc", "a fuzz seed: the header it includes is left out on purpose"},
    {"platform/comctl32/tests/sheet_tests.rc",
        "inline data of a numbered type (a damaged dialog on purpose), "
        "which wrc does not take"},
    {"tools/rc/tests/module/test_module.rc",
        "names a file in other letter case, which our rc finds as Windows "
        "does and wrc on Linux does not"},
};

bool NamesALanguage(const std::string& script)
{
    return test::ReadFileBytes(script).find("LANGUAGE") != std::string::npos;
}

std::string FirstDifference(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& peer)
{
    size_t at = 0;
    while (at < ours.size() && at < peer.size() && ours[at] == peer[at])
        ++at;
    char b[16];
    std::string s = std::to_string(ours.size()) + " bytes ours, " + std::to_string(peer.size())
        + " wrc's; from byte " + std::to_string(at) + " ours";
    for (size_t k = at; k < at + 8 && k < ours.size(); ++k) {
        snprintf(b, sizeof b, " %02x", ours[k]);
        s += b;
    }
    s += ", wrc's";
    for (size_t k = at; k < at + 8 && k < peer.size(); ++k) {
        snprintf(b, sizeof b, " %02x", peer[k]);
        s += b;
    }
    return s;
}

// The listed difference that accounts for the two copies, or none.
const char* AllowedDifference(
    const std::string& type, const std::vector<uint8_t>& ours, const std::vector<uint8_t>& peer)
{
    for (const ResourceDifference& d : AllowedResourceDifferences())
        if (d.type == type && d.normalize(ours) == d.normalize(peer))
            return d.reason;
    return nullptr;
}

std::string IdText(const ::rc::ResourceId& id)
{
    return id.isNamed() ? id.name : "#" + std::to_string(id.id);
}

TEST_F(PeerCheck, EveryResourceIsByteForByteWrcs)
{
    std::vector<std::string> scripts = SourcesEndingIn({".rc"});
    ASSERT_GE(scripts.size(), 5u);
    std::map<std::string, std::vector<std::string>> includes = ScriptIncludes();
    std::string shimDir = m_dir.file("shim");
    fs::create_directories(shimDir);
    std::ofstream(shimDir + "/afxres.h") << kAfxresShim;
    size_t compared = 0;
    std::set<std::string> reasonsUsed, notCompared;
    for (const std::string& script : scripts) {
        std::string rel = Relative(script);
        if (kScriptsNotCompared.count(rel)) {
            notCompared.insert(rel);
            continue;
        }
        SCOPED_TRACE(rel);
        std::vector<std::string> dirs
            = includes.count(script) ? includes[script] : std::vector<std::string> {};
        ::rc::DiskFileSystem files;
        ::rc::CompileOptions options;
        options.includeDirs = dirs;
        ::rc::CompileResult ours;
        try {
            ours = ::rc::CompileScript(files, script, options);
        } catch (const std::exception& e) {
            ADD_FAILURE() << rel << ": our rc: " << e.what();
            continue;
        }
        std::string wrapper = m_dir.file("wrap.rc"), out = m_dir.file("peer.res"), log;
        std::ofstream(wrapper) << "#include \"afxres.h\"\n#include \"" << fs::path(script).filename().string()
                               << "\"\n";
        std::string command = "cd " + Quote(fs::path(script).parent_path().string()) + " && " + Quote(m_wrc)
            + " -I " + Quote(shimDir) + " -I /usr/include/wine/wine/windows -I .";
        for (const std::string& dir : dirs)
            command += " -I " + Quote(dir);
        if (RunCommand(command + " -o " + Quote(out) + " " + Quote(wrapper), log) != 0) {
            ADD_FAILURE() << "wrc failed on " << rel << ":\n" << log;
            continue;
        }
        std::vector<ResEntry> peer = ReadRes(ReadBytes(out));
        std::map<std::string, const ResEntry*> byKey;
        for (const ResEntry& e : peer)
            byKey[e.type + "/" + e.name + "/" + std::to_string(e.language)] = &e;
        for (const ::rc::Resource& r : ours.resources) {
            std::string key = IdText(r.type) + "/" + IdText(r.name) + "/" + std::to_string(r.language);
            auto it = byKey.find(key);
            // A script that names no LANGUAGE: ours is English (United States), as the Windows
            // compiler's on such a system, wrc's neutral; FindResource falls back to either.
            if (it == byKey.end() && r.language == ::rc::kDefaultLanguage && !NamesALanguage(script))
                it = byKey.find(IdText(r.type) + "/" + IdText(r.name) + "/0");
            if (it == byKey.end()) {
                ADD_FAILURE() << rel << ": " << key << " is not in wrc's output";
                continue;
            }
            if (r.data != it->second->data) {
                if (const char* reason = AllowedDifference(IdText(r.type), r.data, it->second->data))
                    reasonsUsed.insert(reason);
                else
                    ADD_FAILURE() << rel << ": " << key
                                  << " differs: " << FirstDifference(r.data, it->second->data);
            }
            byKey.erase(it);
        }
        for (auto& [key, e] : byKey)
            ADD_FAILURE() << rel << ": wrc also writes " << key;
        ++compared;
    }
    EXPECT_GE(compared, 10u);
    for (const ResourceDifference& d : AllowedResourceDifferences())
        EXPECT_TRUE(reasonsUsed.count(d.reason))
            << "no resource shows this difference any more: " << d.reason;
    for (const auto& [path, reason] : kScriptsNotCompared)
        EXPECT_TRUE(notCompared.count(path)) << path << " is not in the tree any more";
}

} // namespace
} // namespace kodrin::peer
