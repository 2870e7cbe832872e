// The probe's command: every operation of the object model an add-in relies on, each checked for
// what the add-in relies on, one report line each ("ok NAME" or "FAIL NAME: what was found").
#include "ProbeAddIn.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {

VARIANT Missing()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

std::string Narrow(BSTR text)
{
    if (!text)
        return std::string();
    int length = static_cast<int>(SysStringLen(text));
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct FileFacts {
    bool exists = false;
    unsigned mode = 0;
    ino_t inode = 0;
};

FileFacts Facts(const std::string& path)
{
    struct stat st;
    FileFacts facts;
    if (stat(path.c_str(), &st) == 0)
        facts = FileFacts {true, static_cast<unsigned>(st.st_mode & 07777), st.st_ino};
    return facts;
}

class CChecks {
public:
    void Check(const char* name, bool ok, const std::string& found = std::string())
    {
        Report(ok ? std::string("ok ") + name : std::string("FAIL ") + name + ": " + found);
    }
};

// The open document's text, read through the selection as an add-in would.
std::string AllText(ITextSelection* selection)
{
    LONG line = 0, column = 0;
    selection->get_CurrentLine(&line);
    selection->get_CurrentColumn(&column);
    selection->SelectAll();
    CComBSTR text;
    selection->get_Text(&text);
    selection->MoveTo(line, column, Missing());
    return Narrow(text);
}

std::pair<LONG, LONG> Caret(ITextSelection* selection)
{
    LONG line = 0, column = 0;
    selection->get_CurrentLine(&line);
    selection->get_CurrentColumn(&column);
    return {line, column};
}

std::string Where(std::pair<LONG, LONG> caret)
{
    return "line " + std::to_string(caret.first) + ", column " + std::to_string(caret.second);
}

BOOL CALLBACK CountVisibleTextViews(HWND child, LPARAM count)
{
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "KodrinTextView" && IsWindowVisible(child))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The frame's text views that can be seen: one once a file is open, the file's.
int VisibleTextViews(HWND frame)
{
    int count = 0;
    if (frame)
        EnumChildWindows(frame, CountVisibleTextViews, reinterpret_cast<LPARAM>(&count));
    return count;
}

} // namespace

STDMETHODIMP CProbeCommands::ProbeCommandMethod()
{
    CChecks c;
    IApplication* app = m_application;
    const char* folder = std::getenv("STUDIO_PROBE_DIR");
    std::string dir = folder ? folder : ".";
    Report("run");

    // The application itself.
    CComBSTR name;
    app->get_Name(&name);
    c.Check("application-name", Narrow(name) == "Kodrin Studio", Narrow(name));
    CComBSTR path;
    app->get_Path(&path);
    std::string idePath = Narrow(path);
    std::string upper = idePath;
    for (char& ch : upper)
        ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    size_t common = upper.find("COMMON");
    bool includes = common != std::string::npos
        && GetFileAttributesA((upper.substr(0, common) + "VC98\\Include\\stdio.h").c_str())
            != INVALID_FILE_ATTRIBUTES
        && GetFileAttributesA((upper.substr(0, common) + "VC98\\MFC\\Include\\afx.h").c_str())
            != INVALID_FILE_ATTRIBUTES
        && GetFileAttributesA((upper.substr(0, common) + "VC98\\ATL\\Include\\atlbase.h").c_str())
            != INVALID_FILE_ATTRIBUTES;
    c.Check("path",
        idePath.size() > 11 && idePath.compare(idePath.size() - 11, 11, "/Common/Bin") == 0 && includes,
        idePath);

    CComPtr<IDispatch> active;
    HRESULT hr = app->get_ActiveDocument(&active);
    c.Check("active-document-none", hr == S_OK && !active, "hr " + std::to_string(hr));
    CComPtr<IDispatch> debugger;
    hr = app->get_Debugger(&debugger);
    c.Check("debugger", SUCCEEDED(hr) && debugger && CComQIPtr<IDebugger>(debugger.p),
        "hr " + std::to_string(hr));

    HWND frame = FindWindowA("KodrinStudioFrame", nullptr);
    app->EnableModeless(VARIANT_FALSE);
    bool disabled = frame && !IsWindowEnabled(frame);
    app->EnableModeless(VARIANT_TRUE);
    c.Check("enable-modeless", disabled && IsWindowEnabled(frame),
        disabled ? "not enabled again" : "not disabled");

    // Opening a file, as the add-in does.
    CComPtr<IDispatch> documentsDispatch;
    app->get_Documents(&documentsDispatch);
    CComQIPtr<IDocuments> documents(documentsDispatch.p);
    const std::string probePath = dir + "/probe.cpp";
    const std::string original = FileBytes(probePath);
    const FileFacts before = Facts(probePath);
    CComVariant autoType("Auto");
    CComVariant notReadOnly(0L);
    CComPtr<IDispatch> opened;
    hr = documents ? documents->Open(CComBSTR(probePath.c_str()), autoType, notReadOnly, &opened) : E_POINTER;
    CComQIPtr<IGenericDocument> document(opened.p);
    CComBSTR type;
    if (document)
        document->get_Type(&type);
    c.Check("open-auto", SUCCEEDED(hr) && document && Narrow(type) == "Text",
        "hr " + std::to_string(hr) + " type " + Narrow(type));
    if (!document)
        return S_OK;
    // Nothing was open before: the one text view that can be seen is the file's.
    c.Check("open-shown", VisibleTextViews(frame) == 1,
        std::to_string(VisibleTextViews(frame)) + " visible text views");
    app->get_ActiveDocument(&active);
    c.Check("active-document", active.IsEqualObject(document), "another object");
    CComBSTR docName, fullName;
    document->get_Name(&docName);
    document->get_FullName(&fullName);
    c.Check("name", Narrow(docName) == "probe.cpp", Narrow(docName));
    c.Check("full-name", Narrow(fullName) == probePath, Narrow(fullName));
    VARIANT_BOOL saved = VARIANT_FALSE;
    document->get_Saved(&saved);
    c.Check("saved-unchanged", saved == VARIANT_TRUE);

    CComQIPtr<ITextDocument> text(opened.p);
    CComPtr<IDispatch> selectionDispatch;
    if (text)
        text->get_Selection(&selectionDispatch);
    CComQIPtr<ITextSelection> selection(selectionDispatch.p);
    c.Check("selection", selection != nullptr);
    if (!selection)
        return S_OK;
    c.Check("current-line", Caret(selection).first == 1, Where(Caret(selection)));

    selection->MoveTo(3, 4, Missing());
    hr = selection->GoToLine(6, Missing());
    c.Check(
        "go-to-line", hr == S_OK && Caret(selection) == std::pair<LONG, LONG>(6, 1), Where(Caret(selection)));

    VARIANT_BOOL found = VARIANT_TRUE;
    selection->NextBookmark(&found);
    c.Check("next-bookmark-none", found == VARIANT_FALSE && Caret(selection) == std::pair<LONG, LONG>(6, 1),
        Where(Caret(selection)));
    selection->GoToLine(3, Missing());
    selection->SetBookmark();
    selection->GoToLine(8, Missing());
    selection->SetBookmark();
    selection->GoToLine(5, Missing());
    selection->NextBookmark(&found);
    LONG first = Caret(selection).first;
    selection->NextBookmark(&found);
    LONG second = Caret(selection).first;
    c.Check("set-and-next-bookmark", first == 8 && second == 3 && found == VARIANT_TRUE,
        std::to_string(first) + " then " + std::to_string(second));

    selection->GoToLine(2, Missing());
    selection->put_Text(CComBSTR("// probe\r\n"));
    selection->GoToLine(2, Missing());
    selection->SelectLine();
    CComBSTR line;
    selection->get_Text(&line);
    c.Check("put-text-at-caret", Narrow(line) == "// probe\r\n", Narrow(line));
    selection->put_Text(CComBSTR("replaced\r\n"));
    selection->GoToLine(2, Missing());
    selection->SelectLine();
    CComBSTR replaced;
    selection->get_Text(&replaced);
    c.Check("put-text-replaces-selection", Narrow(replaced) == "replaced\r\n", Narrow(replaced));

    selection->MoveTo(5, 3, Missing());
    hr = selection->StartOfLine(Missing(), Missing());
    c.Check("start-of-line", hr == S_OK && Caret(selection).second == 1, Where(Caret(selection)));
    hr = selection->SelectLine();
    c.Check("select-line", hr == S_OK);

    document->get_Saved(&saved);
    c.Check("saved-changed", saved == VARIANT_FALSE);
    LONG status = 0;
    hr = document->Save(Missing(), Missing(), &status);
    FileFacts after = Facts(probePath);
    std::string expected = original;
    expected.insert(expected.find('\n') + 1, "replaced\n");
    document->get_Saved(&saved);
    c.Check("save", hr == S_OK && FileBytes(probePath) == expected && saved == VARIANT_TRUE,
        "hr " + std::to_string(hr) + " bytes " + FileBytes(probePath));
    // A new file renamed over the old one: a new inode with the old one's permissions.
    c.Check("save-atomic-keeps-mode", after.inode != before.inode && after.mode == before.mode,
        "mode " + std::to_string(after.mode) + " was " + std::to_string(before.mode));

    // A read-only file: the text can change, the save fails and keeps it.
    const std::string lockedPath = dir + "/locked.cpp";
    const std::string lockedBytes = FileBytes(lockedPath); // "locked\n"
    CComPtr<IDispatch> lockedDispatch;
    documents->Open(CComBSTR(lockedPath.c_str()), autoType, notReadOnly, &lockedDispatch);
    CComQIPtr<ITextDocument> locked(lockedDispatch.p);
    if (locked) {
        CComPtr<IDispatch> lockedSelectionDispatch;
        locked->get_Selection(&lockedSelectionDispatch);
        CComQIPtr<ITextSelection> lockedSelection(lockedSelectionDispatch.p);
        lockedSelection->put_Text(CComBSTR("x"));
        hr = locked->Save(Missing(), Missing(), &status);
        locked->get_Saved(&saved);
        std::string kept = AllText(lockedSelection);
        c.Check("save-read-only-fails",
            FAILED(hr) && saved == VARIANT_FALSE && FileBytes(lockedPath) == lockedBytes
                && kept == "xlocked\r\n",
            "hr " + std::to_string(hr) + " text " + kept);
    } else {
        c.Check("save-read-only-fails", false, "the file did not open");
    }

    // A picture is a document, not a text document.
    CComPtr<IDispatch> imageDispatch;
    documents->Open(CComBSTR((dir + "/image.bmp").c_str()), autoType, notReadOnly, &imageDispatch);
    CComQIPtr<IGenericDocument> image(imageDispatch.p);
    CComBSTR imageType;
    if (image)
        image->get_Type(&imageType);
    c.Check("image-type", image && Narrow(imageType) != "Text" && !CComQIPtr<ITextDocument>(imageDispatch.p),
        Narrow(imageType));

    // A new document, going back to the first, closing the read-only one.
    CComPtr<IDispatch> added;
    documents->Add(CComBSTR("Text"), Missing(), &added);
    document->Activate();
    CComVariant no(2L);
    if (locked)
        locked->Close(no, &status);
    CComBSTR gone;
    hr = locked ? locked->get_Name(&gone) : E_FAIL;
    c.Check("closed-document-fails", FAILED(hr), "hr " + std::to_string(hr));

    // The selection late-bound: GetIDsOfNames, then Invoke, as a script would.
    CComBSTR member("CurrentLine");
    LPOLESTR names[1] = {member};
    DISPID id = DISPID_UNKNOWN;
    hr = selectionDispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    DISPPARAMS none {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    if (SUCCEEDED(hr))
        hr = selectionDispatch->Invoke(
            id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    c.Check("late-bound", SUCCEEDED(hr) && result.vt == VT_I4 && result.lVal == Caret(selection).first,
        "hr " + std::to_string(hr));

    // What the events said, in order.
    const char* wanted[] = {"DocumentOpen probe.cpp", "WindowActivate probe.cpp", "DocumentSave probe.cpp",
        "DocumentOpen locked.cpp", "WindowDeactivate probe.cpp", "WindowActivate locked.cpp",
        "DocumentOpen image.bmp", "NewDocument Text1", "WindowActivate probe.cpp",
        "BeforeDocumentClose locked.cpp"};
    std::string heard = m_events ? m_events->heard : std::string();
    size_t at = 0;
    std::string missing;
    for (const char* event : wanted) {
        size_t next = heard.find(std::string(event) + "\n", at);
        if (next == std::string::npos) {
            missing = event;
            break;
        }
        at = next + 1;
    }
    c.Check("events", missing.empty(), "no " + missing + " after the events before it");
    Report("done");
    return S_OK;
}
