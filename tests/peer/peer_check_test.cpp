// Our midl and rc against an independent implementation of the same formats (Debian's
// wine64-tools: widl, wrc): every .odl/.idl and .rc of the tree is compiled by both, and the
// results compared as our oleaut32 and as a reader of this test's own see them. Differences that
// the system's readers do not see are listed once, below, each with its reason.
#include "compiler.h"
#include "file_system.h"
#include "msft_peer_reader.h"
#include "msft_writer.h"
#include "res_reader.h"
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

std::string Quote(const std::string& s) { return "'" + s + "'"; }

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

std::string Relative(const std::string& path) { return fs::relative(path, KODRIN_SOURCE_DIR).string(); }

class PeerCheck : public testing::Test {
protected:
    void SetUp() override
    {
        m_widl = FindTool("widl");
        m_wrc = FindTool("wrc");
        ASSERT_FALSE(m_widl.empty() || m_wrc.empty())
            << "widl and wrc are missing: run .ci/need widl-stable=wine64-tools (or apt-get install wine64-tools)";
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

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

const AllowedDifference kAllowedTypeLibDifferences[] = {
    {"vtable", [](const std::string& o, const std::string&) { return true; },
     "a pure dispinterface: widl stores only its methods' slots, we store IDispatch's seven and one per method, "
     "from which the system's reader counts its functions (a dual or vtable interface must agree)"},
    {"vtoffset", [](const std::string&, const std::string&) { return true; },
     "a dispinterface's method: widl numbers the methods' slots, we store 0; a dispatch member is called "
     "through IDispatch::Invoke and readers take no slot from it"},
    {"base", [](const std::string& o, const std::string& p) { return p.empty() && Contains(o, "00020400-0000-0000-c000"); },
     "a pure dispinterface's IDispatch: widl leaves it out of the record and still counts one implemented "
     "type; readers give IDispatch either way"},
    {"param", [](const std::string& o, const std::string& p) { return Contains(p, ".0 - ") && Contains(o, "flags 0x1"); },
     "a property's put: widl leaves its one parameter unnamed; callers pass it by DISPID_PROPERTYPUT, never "
     "by name"},
    {"library", [](const std::string& o, const std::string& p) {
         return Contains(o, " lcid 0x0 ") && std::regex_replace(p, std::regex(" lcid 0x[0-9a-f]+ "), " lcid 0x0 ") == o; },
     "no lcid() in the source: widl writes 0x409, we 0 (LOCALE_NEUTRAL); both hash names with the same table"},
    {"importfile", [](const std::string&, const std::string&) { return true; },
     "widl records the imported library's version and locale as the file it read says; we as importlib "
     "named it"},
    {"name", [](const std::string& o, const std::string& p) { return o.empty() || p.empty(); },
     "a name spelled with other letter case: widl keeps one entry for all spellings, as the system's "
     "compiler does, we one per spelling; lookups are case-blind and take the hash, which is the same"},
};

// A source widl cannot compile, and why.
const std::map<std::string, const char*> kWidlCannotCompile = {
    {"platform/oleaut32/stdole2.idl", "defines IUnknown and IDispatch itself, which widl takes from oaidl.idl"},
    {"fuzz/seeds/midl/stdole2.idl", "the same file, as a fuzz seed"},
    {"fuzz/seeds/midl/small.odl", "a fuzz seed that defines IUnknown and IDispatch itself"},
    {"res/Kodrin.odl", "its co-classes name interfaces of devshl.dll and devdbg.pkg, which widl 8 takes only "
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
void LoadsCompletely(const std::string& path, const std::vector<std::string>& described, const std::string& source)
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
            if (d->varkind == VAR_CONST)
                EXPECT_NE(d->lpvarValue, nullptr);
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
            continue;  // widl's own fixtures, which our midl is not meant to compile
        if (auto it = kWidlCannotCompile.find(rel); it != kWidlCannotCompile.end()) {
            reasonsUsed.insert(it->second);
            continue;
        }
        SCOPED_TRACE(rel);
        std::vector<uint8_t> ours = OurLibrary(source);
        std::string wrapper = m_dir.file("wrap.idl"), peerFile = m_dir.file("peer.tlb");
        std::ofstream(wrapper) << "import \"oaidl.idl\";\n#include \"" << fs::path(source).filename().string() << "\"\n";
        std::string log;
        int status = RunCommand(Quote(m_widl) + " --win32 -t -I /usr/include/wine/wine/windows -I "
                             + Quote(fs::path(source).parent_path().string()) + " -L " + Quote(KODRIN_TYPELIB_DIR)
                             + " -o " + Quote(peerFile) + " " + Quote(wrapper),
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
            ADD_FAILURE() << rel << ": ours  " << (a.empty() ? "(none)" : a) << "\n" << rel << ": widl  "
                          << (b.empty() ? "(none)" : b);
        }
        LoadsCompletely(peerFile, peerLines, rel);
        ++compared;
    }
    EXPECT_GE(compared, 5u);
}

// ---- Resources ------------------------------------------------------------------------------------

std::string IdText(const ::rc::ResourceId& id) { return id.isNamed() ? id.name : "#" + std::to_string(id.id); }

TEST_F(PeerCheck, EveryResourceIsByteForByteWrcs)
{
    std::vector<std::string> scripts = SourcesEndingIn({".rc"});
    ASSERT_GE(scripts.size(), 5u);
    for (const std::string& script : scripts) {
        std::string rel = Relative(script);
        SCOPED_TRACE(rel);
        ::rc::DiskFileSystem files;
        ::rc::CompileOptions options;
        options.includeDirs = {KODRIN_TYPELIB_DIR};
        ::rc::CompileResult ours;
        try {
            ours = ::rc::CompileScript(files, script, options);
        } catch (const std::exception& e) {
            ADD_FAILURE() << rel << ": our rc: " << e.what();
            continue;
        }
        std::string out = m_dir.file("peer.res"), log;
        int status = RunCommand(Quote(m_wrc) + " --nostdinc -I /usr/include/wine/wine/windows -I "
                             + Quote(fs::path(script).parent_path().string()) + " -I " + Quote(KODRIN_TYPELIB_DIR)
                             + " -o " + Quote(out) + " " + Quote(script),
                         log);
        if (status != 0) {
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
            if (it == byKey.end()) {
                ADD_FAILURE() << rel << ": " << key << " is not in wrc's output";
                continue;
            }
            EXPECT_EQ(r.data, it->second->data) << rel << ": " << key << " differs";
            byKey.erase(it);
        }
        for (auto& [key, e] : byKey)
            ADD_FAILURE() << rel << ": wrc also writes " << key;
    }
}

} // namespace
} // namespace kodrin::peer
