#include "frontend/win/Unit1.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include "platform/process.h"
#include "platform/win/wide.h"

namespace frontend::win {
namespace {

using platform::win::Narrow;
using platform::win::Widen;

constexpr wchar_t kPanelClass[] = L"TDotsweepPanel";
// A theme name no style has: the control draws itself the classic way. (An empty name does
// the same on Windows, but wine takes it for no name at all.)
constexpr wchar_t kNoTheme[] = L" ";
constexpr wchar_t kCaption[] = L"JWWファイル内の点データを削除 [Dotsweep] Ver.1.1";

// What the window posts itself, so that each runs once the message that asked for it is done.
constexpr UINT kFormShowMsg = WM_APP + 1;  // the window is up: the command line's drawings
constexpr UINT kDropMsg = WM_APP + 2;      // a drop has finished: its drawings
constexpr UINT kLabel3Msg = WM_APP + 3;    // the blue line was clicked: the file dialog

enum : int {
  kRadio1 = 101,  // to kRadio1 + 4
  kEdit1 = 110,
  kButton1,
  kLabelPreFolder,
  kLabel2 = 120,
  kLabel3,
  kLabel1,
  kTabs = 130,
  kCombo = 140,
  kStatic = 145,     // labels that only show a text
  kGroupItem = 150,  // the items of a radio group: kGroupItem + index
  kList = 170,
  kStatus = 180,
};

// The heights the layout was drawn with, at 96 pixels per inch.
constexpr int kGroupBoxHeight = 113;
constexpr int kPanelHeight = 41;
// TabSheet1 scrolls when the page is smaller than its controls need.
constexpr int kSettingsWidth = 448, kSettingsHeight = 216;

// The flags a panel keeps in its user data.
constexpr LONG_PTR kRaised = 1;   // drawn with a raised edge
constexpr LONG_PTR kScrolls = 2;  // a scroll box around its first child

template <class T>
class TCom {
 public:
  TCom() = default;
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;
  TCom(TCom&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~TCom() {
    if (p_) p_->Release();
  }
  T* operator->() const { return p_; }
  T** Out() { return &p_; }
  void** Void() { return reinterpret_cast<void**>(&p_); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

SIZE TextSize(HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  size.cy = metrics.tmHeight;
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size;
}

// A label sizes itself to its text, as the layout's labels do.
void FitLabel(HWND label) {
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0));
  const SIZE size = TextSize(font, TextOf(label));
  ::SetWindowPos(label, nullptr, 0, 0, size.cx + 1, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

int CALLBACK NoteFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  // Fonts for vertical writing ("@…") are not for a window.
  if (font->lfFaceName[0] != L'@') {
    *reinterpret_cast<std::wstring*>(found) = font->lfFaceName;
    return 0;
  }
  return 1;
}

// The window's Japanese gothic: MS Gothic where Windows has it, else the first Japanese font
// the system offers, so that no text of the window turns into boxes.
std::wstring JapaneseFace() {
  HDC dc = ::GetDC(nullptr);
  std::wstring found;
  LOGFONTW want{};
  want.lfCharSet = SHIFTJIS_CHARSET;
  for (const wchar_t* face :
       {L"ＭＳ ゴシック", L"MS Gothic", L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI",
        L"IPAGothic", L"IPAゴシック", L"Noto Sans CJK JP", L"VL Gothic", L"TakaoGothic"}) {
    wcsncpy(want.lfFaceName, face, LF_FACESIZE - 1);
    ::EnumFontFamiliesExW(dc, &want, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    if (!found.empty()) break;
  }
  if (found.empty()) {
    want.lfFaceName[0] = L'\0';
    ::EnumFontFamiliesExW(dc, &want, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  }
  ::ReleaseDC(nullptr, dc);
  return found;
}

HFONT MakeFont(const std::wstring& face, int pixels, bool bold = false, bool underline = false) {
  LOGFONTW font{};
  font.lfHeight = -pixels;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfUnderline = underline;
  font.lfCharSet = face.empty() ? DEFAULT_CHARSET : SHIFTJIS_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  wcsncpy(font.lfFaceName, face.empty() ? L"MS Shell Dlg 2" : face.c_str(), LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&font);
}

// The visual style Windows shows now (the name of its style file), empty when none is on.
std::string SystemStyleName() {
  wchar_t file[MAX_PATH] = {};
  if (!::IsThemeActive() || FAILED(::GetCurrentThemeName(file, MAX_PATH, nullptr, 0, nullptr, 0)))
    return {};
  return Narrow(std::filesystem::path(file).stem().wstring());
}

SCROLLINFO Info(UINT mask) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = mask;
  return si;
}

// The scroll box: its content keeps at least the size its controls need and moves with the
// scroll bars, which show only while the box is smaller than that.
void PlaceScrolled(HWND box) {
  HWND content = ::GetWindow(box, GW_CHILD);
  if (!content) return;
  RECT r;
  ::GetClientRect(box, &r);
  SCROLLINFO h = Info(SIF_POS), v = Info(SIF_POS);
  ::GetScrollInfo(box, SB_HORZ, &h);
  ::GetScrollInfo(box, SB_VERT, &v);
  ::MoveWindow(content, -h.nPos, -v.nPos, std::max<int>(r.right, kSettingsWidth),
               std::max<int>(r.bottom, kSettingsHeight), TRUE);
}

void FitScrollBars(HWND box) {
  RECT r;
  ::GetClientRect(box, &r);
  const int sizes[2][2] = {{kSettingsWidth, r.right}, {kSettingsHeight, r.bottom}};
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO si = Info(SIF_RANGE | SIF_PAGE);
    si.nMin = 0;
    si.nMax = sizes[bar][0] - 1;
    si.nPage = static_cast<UINT>(std::max(sizes[bar][1], 0));
    ::SetScrollInfo(box, bar, &si, TRUE);
  }
  PlaceScrolled(box);
}

void Scroll(HWND box, int bar, int code) {
  SCROLLINFO si = Info(SIF_ALL);
  ::GetScrollInfo(box, bar, &si);
  int pos = si.nPos;
  switch (code) {
    case SB_LINEUP:
      pos -= 16;
      break;
    case SB_LINEDOWN:
      pos += 16;
      break;
    case SB_PAGEUP:
      pos -= static_cast<int>(si.nPage);
      break;
    case SB_PAGEDOWN:
      pos += static_cast<int>(si.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = si.nMin;
      break;
    case SB_BOTTOM:
      pos = si.nMax;
      break;
    default:
      return;
  }
  si.fMask = SIF_POS;
  si.nPos = pos;
  ::SetScrollInfo(box, bar, &si, TRUE);
  PlaceScrolled(box);
}

// A plain container for controls: what its controls tell their parent goes on to the
// window, so that the window alone answers the controls wherever they sit.
LRESULT CALLBACK PanelProc(HWND panel, UINT msg, WPARAM wp, LPARAM lp) {
  const LONG_PTR flags = ::GetWindowLongPtrW(panel, GWLP_USERDATA);
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ::SendMessageW(::GetAncestor(panel, GA_ROOT), msg, wp, lp);
    case WM_PAINT:
      if (flags & kRaised) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(panel, &ps);
        RECT r;
        ::GetClientRect(panel, &r);
        ::DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
        ::EndPaint(panel, &ps);
        return 0;
      }
      break;
    case WM_SIZE:
      if (flags & kScrolls) FitScrollBars(panel);
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (flags & kScrolls) {
        Scroll(panel, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wp));
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(panel, msg, wp, lp);
}

// The program's icon, whatever its resource is called; none when it has no icon.
HICON FirstIcon(HINSTANCE instance, int size) {
  struct TFirst {
    bool found = false;
    std::wstring name;
    WORD id = 0;
  } first;
  ::EnumResourceNamesW(
      instance, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        auto* f = reinterpret_cast<TFirst*>(param);
        f->found = true;
        if (IS_INTRESOURCE(name))
          f->id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        else
          f->name = name;
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first));
  if (!first.found) return nullptr;
  const wchar_t* name = first.name.empty() ? MAKEINTRESOURCEW(first.id) : first.name.c_str();
  return static_cast<HICON>(::LoadImageW(instance, name, IMAGE_ICON, size, size, LR_SHARED));
}

void RegisterClasses(HINSTANCE instance, WNDPROC formProc) {
  auto add = [instance](WNDPROC proc, const wchar_t* name, bool icons) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = proc;
    c.hInstance = instance;
    c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    if (icons) {
      c.hIcon = FirstIcon(instance, ::GetSystemMetrics(SM_CXICON));
      c.hIconSm = FirstIcon(instance, ::GetSystemMetrics(SM_CXSMICON));
    }
    c.lpszClassName = name;
    ::RegisterClassExW(&c);
  };
  add(PanelProc, kPanelClass, false);
  add(formProc, kFormClass, true);
}

HWND Make(const wchar_t* cls, const std::wstring& text, DWORD style, int x, int y, int w, int h,
          HWND parent, int id, HFONT font, DWORD exStyle = 0) {
  HWND control = ::CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                                   w, h, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

HWND MakePanel(HWND parent, LONG_PTR flags = 0, DWORD style = 0) {
  HWND panel = Make(kPanelClass, L"", WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent, 0, nullptr,
                    WS_EX_CONTROLPARENT);
  ::SetWindowLongPtrW(panel, GWLP_USERDATA, flags);
  return panel;
}

HWND MakeLabel(HWND parent, const std::wstring& text, int x, int y, HFONT font, int id = kStatic) {
  HWND label = Make(L"Static", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, x, y, 0, 0, parent, id, font);
  FitLabel(label);
  return label;
}

HWND MakeRadio(HWND parent, const std::wstring& text, int x, int y, int w, int h, int id,
               HFONT font, DWORD style = 0) {
  return Make(L"Button", text, BS_AUTORADIOBUTTON | style, x, y, w, h, parent, id, font);
}

bool Checked(HWND button) {
  return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Check(HWND button, bool checked) {
  ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A group box of radio items with an item index, −1 when no item is selected.
HWND MakeRadioGroup(HWND parent, int x, int y, int w, int h,
                    std::initializer_list<const wchar_t*> items, HFONT font) {
  HWND group = MakePanel(parent);
  ::MoveWindow(group, x, y, w, h, FALSE);
  Make(L"Button", L"", BS_GROUPBOX, 0, 0, w, h, group, kStatic, font);
  // The items share the box below its caption line evenly, one column.
  const int captionHeight = 13, count = static_cast<int>(items.size());
  const int space = h - captionHeight - 5;
  const int itemHeight = space / count;
  const int top = captionHeight + 1 + (space % count) / 2;
  int i = 0;
  for (const wchar_t* item : items) {
    MakeRadio(group, item, 8, top + i * itemHeight, w - 10, itemHeight, kGroupItem + i, font,
              i == 0 ? WS_GROUP | WS_TABSTOP : 0);
    ++i;
  }
  return group;
}

int ItemIndex(HWND group) {
  for (int i = 0; i < 2; ++i)
    if (Checked(::GetDlgItem(group, kGroupItem + i))) return i;
  return -1;
}

void SetItemIndex(HWND group, int index) {
  for (int i = 0; i < 2; ++i) Check(::GetDlgItem(group, kGroupItem + i), i == index);
}

// "Description (*.a *.b)" as the file dialog's pair of description and patterns.
std::pair<std::wstring, std::wstring> FilterOf(const std::string& filter) {
  const size_t open = filter.rfind(" (");
  if (open == std::string::npos || filter.back() != ')') return {Widen(filter), L"*.*"};
  std::string patterns = filter.substr(open + 2, filter.size() - open - 3);
  std::string joined;
  size_t at = 0;
  while (at < patterns.size()) {
    size_t end = patterns.find(' ', at);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(at, end - at);
    if (one == "*") one = "*.*";
    if (!one.empty()) joined += (joined.empty() ? "" : ";") + one;
    at = end + 1;
  }
  return {Widen(filter.substr(0, open)), Widen(joined.empty() ? "*.*" : joined)};
}

std::optional<std::string> PathOf(IShellItem* item) {
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::string out = Narrow(path);
  ::CoTaskMemFree(path);
  return out;
}

// The dialog opens in `folder` when it names one.
void StartIn(IFileOpenDialog* dialog, const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(std::filesystem::path(folder), ec)) return;
  TCom<IShellItem> item;
  if (SUCCEEDED(::SHCreateItemFromParsingName(Widen(folder).c_str(), nullptr, IID_IShellItem,
                                              item.Void())))
    dialog->SetFolder(item.operator->());
}

// A file-open dialog with `options` added to its own, its title, and opening in `folder`
// when that names one; null when the system has none.
TCom<IFileOpenDialog> OpenDialog(FILEOPENDIALOGOPTIONS options, const std::string& title,
                                 const std::string& folder) {
  TCom<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, dialog.Void())))
    return {};
  FILEOPENDIALOGOPTIONS own = 0;
  dialog->GetOptions(&own);
  dialog->SetOptions(own | options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Widen(title).c_str());
  StartIn(dialog.operator->(), folder);
  return dialog;
}

}  // namespace

TForm1::TForm1(std::string programPath, std::vector<std::string> args)
    : TFrontEnd(std::move(programPath), static_cast<TFrontEndHost&>(*this)),
      args_(std::move(args)) {}

TForm1::~TForm1() {
  if (hwnd_) ::DestroyWindow(hwnd_);
  for (HFONT f : {font_, bold_, underlined_, logFont_})
    if (f) ::DeleteObject(f);
}

bool TForm1::Show(int showCommand) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES;
  ::InitCommonControlsEx(&controls);
  RegisterClasses(instance, Proc);
  // Sizable, with a system menu and a minimise box but no maximise box.
  hwnd_ = ::CreateWindowExW(
      0, kFormClass, kCaption,
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
      50, 50, 480, 480, nullptr, nullptr, instance, this);
  if (!hwnd_) return false;
  BuildControls();
  FormCreate();
  ::ShowWindow(hwnd_, showCommand);
  ::UpdateWindow(hwnd_);
  // The keyboard starts at the chosen destination.
  HWND focus = RadioButton1;
  for (HWND b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5})
    if (Checked(b)) focus = b;
  ::SetFocus(focus);
  // The command line is taken once the window shows, from the message loop.
  ::PostMessageW(hwnd_, kFormShowMsg, 0, 0);
  return true;
}

int TForm1::Run() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  return static_cast<int>(msg.wParam);
}

void TForm1::Dispatch(MSG& msg) {
  // Alt with a page's underlined letter shows that page, as the tabs' captions promise.
  if (msg.message == WM_SYSCHAR && hwnd_ && (msg.hwnd == hwnd_ || ::IsChild(hwnd_, msg.hwnd))) {
    const auto key = std::towupper(static_cast<wint_t>(msg.wParam));
    if (key == L'S' || key == L'L') {
      ShowPage(key == L'S' ? 0 : 1);
      return;
    }
  }
  // Tab and the arrow keys move between the controls, as in a dialog.
  if (hwnd_ && ::IsDialogMessageW(hwnd_, &msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

void TForm1::BuildControls() {
  const std::wstring face = JapaneseFace();
  font_ = MakeFont(face, 13);
  bold_ = MakeFont(face, 13, true);
  underlined_ = MakeFont(face, 13, false, true);
  logFont_ = MakeFont(face, 12);
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  GroupBox1 = MakePanel(hwnd_);
  groupBoxFrame_ = Make(L"Button", L"保存先(&F)", BS_GROUPBOX, 0, 0, 464, kGroupBoxHeight,
                        GroupBox1, kStatic, font_);
  RadioButton1 =
      MakeRadio(GroupBox1, L"デスクトップ", 3, 19, 113, 31, kRadio1, font_, WS_GROUP | WS_TABSTOP);
  RadioButton2 = MakeRadio(GroupBox1, L"マイドキュメント", 138, 19, 142, 31, kRadio1 + 1, font_);
  RadioButton3 =
      MakeRadio(GroupBox1, L"元ファイルのフォルダ", 292, 19, 169, 31, kRadio1 + 2, font_);
  RadioButton4 = MakeRadio(GroupBox1, L"指定フォルダ", 3, 48, 113, 31, kRadio1 + 3, font_);
  RadioButton5 = MakeRadio(GroupBox1, L"毎回指定", 3, 80, 89, 31, kRadio1 + 4, font_);
  Edit1 = Make(L"Edit", L"", WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, 113, 53, 296, 26, GroupBox1,
               kEdit1, font_, WS_EX_CLIENTEDGE);
  Button1 = Make(L"Button", L"参照", WS_TABSTOP | BS_PUSHBUTTON, 412, 53, 47, 26, GroupBox1,
                 kButton1, font_);
  LabelPreFolder = MakeLabel(GroupBox1, L"", 115, 90, font_, kLabelPreFolder);

  Panel1 = MakePanel(hwnd_, kRaised);
  // Nothing in it takes the keyboard: the blue line is for the mouse, as a label is.
  ::SetWindowLongPtrW(Panel1, GWL_EXSTYLE,
                      ::GetWindowLongPtrW(Panel1, GWL_EXSTYLE) & ~WS_EX_CONTROLPARENT);
  Label2 = Make(L"Static", L"エクスプローラ等からドラッグ＆ドロップするか、または、",
                SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0, 0, Panel1, kLabel2, font_);
  Label3 = Make(L"Static", L"ここをクリックして変換するファイルを選択して下さい。",
                SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX | SS_NOTIFY, 0, 0, 0, 0, Panel1, kLabel3,
                underlined_);
  // Keeps the last folder of the file dialog; never shown.
  Label1 = Make(L"Static", L"", SS_NOPREFIX, 0, 0, 0, 0, Panel1, kLabel1, font_);
  ::ShowWindow(Label1, SW_HIDE);
  ::EnableWindow(Label1, FALSE);

  // The pages come before the page control, so they lie above it.
  TabSheet1 = MakePanel(hwnd_, kScrolls, WS_HSCROLL | WS_VSCROLL);
  settingsPage_ = MakePanel(TabSheet1);
  HWND page = settingsPage_;
  Label7 = MakeLabel(page, L"画面スタイル：", 8, 8, font_);
  ComboBox1 = Make(L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 112, 5, 201, 200,
                   page, kCombo, font_);
  Label8 = MakeLabel(page, L"※次回起動時に有効", 319, 8, font_);
  RadioGroup1 = MakeRadioGroup(page, 8, 40, 214, 65, {L"仮点だけ削除", L"実点と仮点を削除"}, font_);
  RadioGroup2 =
      MakeRadioGroup(page, 231, 40, 214, 65, {L"ブロック内のみ対象", L"全データ対象"}, font_);
  Label9 =
      MakeLabel(page, L"注）図面内にある全ての点を削除します（ブロック内も含む）", 8, 111, bold_);
  Label10 = MakeLabel(page, L"※SXF寸法図形の点はそのままです", 40, 130, font_);
  Label4 = MakeLabel(page, L"本ツール画面/本ツールのショートカットにドラッグ＆ドロップ、", 8, 149,
                     font_);
  Label5 =
      MakeLabel(page, L"又は上記でファイル選択をすると、ファイル変換を行います。", 8, 175, font_);
  Label6 = MakeLabel(page, L"処理を中断する場合は、[ESC]キーを押し続けて下さい。", 8, 199, font_);

  TabSheet2 = MakePanel(hwnd_);
  ListBox1 = Make(L"ListBox", L"",
                  WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0, 0,
                  0, TabSheet2, kList, logFont_, WS_EX_CLIENTEDGE);
  ::ShowWindow(TabSheet2, SW_HIDE);

  PageControl1 = Make(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP | TCS_BOTTOM, 0, 0, 0, 0,
                      hwnd_, kTabs, font_);
  const wchar_t* tabs[] = {L"設定(&S)", L"ログ(&L)"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(tabs[i]);
    ::SendMessageW(PageControl1, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }

  StatusBar1 = Make(STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, hwnd_, kStatus, font_);
  ::SendMessageW(StatusBar1, SB_SIMPLE, TRUE, 0);
  ::SendMessageW(StatusBar1, SB_SETTEXTW, SB_SIMPLEID,
                 reinterpret_cast<LPARAM>(
                     L"※保存先フォルダに同じ名前のファイルが存在する場合は名前に枝番が付きます"));
  Layout();
}

void TForm1::Layout() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom;
  ::SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  RECT bar;
  ::GetWindowRect(StatusBar1, &bar);
  const int barHeight = bar.bottom - bar.top;

  ::MoveWindow(GroupBox1, 0, 0, w, kGroupBoxHeight, TRUE);
  ::MoveWindow(groupBoxFrame_, 0, 0, w, kGroupBoxHeight, TRUE);
  ::MoveWindow(Panel1, 0, kGroupBoxHeight, w, kPanelHeight, TRUE);
  const int line = TextSize(font_, L"あ").cy;
  ::MoveWindow(Label2, 2, 2, std::max(w - 4, 0), line, TRUE);
  ::MoveWindow(Label3, 2, 2 + line, std::max(w - 4, 0), kPanelHeight - 4 - line, TRUE);

  const int top = kGroupBoxHeight + kPanelHeight;
  const int pagesHeight = std::max(h - barHeight - top, 0);
  ::MoveWindow(PageControl1, 0, top, w, pagesHeight, TRUE);
  RECT pages{0, 0, w, pagesHeight};
  ::SendMessageW(PageControl1, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pages));
  for (HWND sheet : {TabSheet1, TabSheet2})
    ::MoveWindow(sheet, pages.left, top + pages.top, std::max<int>(pages.right - pages.left, 0),
                 std::max<int>(pages.bottom - pages.top, 0), TRUE);
  RECT log;
  ::GetClientRect(TabSheet2, &log);
  ::MoveWindow(ListBox1, 0, 0, log.right, log.bottom, TRUE);
}

void TForm1::ShowPage(int index) {
  // The keyboard does not stay on a control that goes out of sight.
  HWND hidden = index == 0 ? TabSheet2 : TabSheet1;
  if (HWND focus = ::GetFocus(); focus && ::IsChild(hidden, focus)) ::SetFocus(PageControl1);
  ::SendMessageW(PageControl1, TCM_SETCURSEL, index, 0);
  ::ShowWindow(TabSheet1, index == 0 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(TabSheet2, index == 1 ? SW_SHOW : SW_HIDE);
}

void TForm1::FormCreate() {
  TFrontEnd::FormCreate();
  // "Windows" is the classic look; the other name is the visual style Windows shows now.
  std::vector<std::string> styles = {"Windows"};
  if (const std::string system = SystemStyleName(); !system.empty() && system != "Windows")
    styles.push_back(system);
  for (const std::string& s : styles)
    ::SendMessageW(ComboBox1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(s).c_str()));
  const auto chosen = std::find(styles.begin(), styles.end(), gstyle);
  if (chosen == styles.end()) gstyle = "Windows";
  if (gstyle == "Windows")
    ::EnumChildWindows(
        hwnd_,
        [](HWND control, LPARAM) -> BOOL {
          ::SetWindowTheme(control, kNoTheme, kNoTheme);
          return TRUE;
        },
        0);
  // Tabs at the bottom are drawn right only in the classic look.
  ::SetWindowTheme(PageControl1, kNoTheme, kNoTheme);
  ::SendMessageW(
      ComboBox1, CB_SETCURSEL,
      static_cast<WPARAM>(std::find(styles.begin(), styles.end(), gstyle) - styles.begin()), 0);

  // As the file says, without fitting them to the screen.
  ::SetWindowPos(hwnd_, nullptr, Fm1x, Fm1y, Fm1w, Fm1h, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  ShowPage(0);
}

LRESULT CALLBACK TForm1::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    form->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return ::DefWindowProcW(hwnd, msg, wp, lp);
  return form->OnMessage(msg, wp, lp);
}

LRESULT TForm1::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (StatusBar1) Layout();
      return 0;
    case WM_COMMAND:
      Command(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_NOTIFY: {
      const auto* note = reinterpret_cast<const NMHDR*>(lp);
      if (note->hwndFrom == PageControl1 && note->code == TCN_SELCHANGE)
        ShowPage(static_cast<int>(::SendMessageW(PageControl1, TCM_GETCURSEL, 0, 0)));
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      const auto control = reinterpret_cast<HWND>(lp);
      if (control != Label3 && control != Label9) break;
      const auto dc = reinterpret_cast<HDC>(wp);
      ::SetTextColor(dc, control == Label3 ? RGB(0, 0, 255) : RGB(255, 0, 0));
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wp) == Label3 && LOWORD(lp) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wp));
      return 0;
    case kFormShowMsg:
      ::DragAcceptFiles(hwnd_, TRUE);
      TFrontEnd::FormShow(args_);
      return 0;
    case kDropMsg: {
      const std::vector<std::string> paths = std::move(dropped_);
      dropped_.clear();
      TFrontEnd::WMDropFiles(paths);
      return 0;
    }
    case kLabel3Msg:
      Label3Click();
      return 0;
    case WM_CLOSE:
      // During a batch the running worker finishes; the batch then stops and closes the window.
      if (!CloseQuery()) return 0;
      FormClose();
      ::DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND gone = hwnd_;
      hwnd_ = nullptr;
      ::SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      return ::DefWindowProcW(gone, msg, wp, lp);
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

void TForm1::Command(int id, int code) {
  if (id >= kRadio1 && id < kRadio1 + 5 && code == BN_CLICKED) {
    RadioButton1Click();
  } else if (id == kButton1 && code == BN_CLICKED) {
    Button1Click();
  } else if (id == kLabel3 && code == STN_CLICKED) {
    ::PostMessageW(hwnd_, kLabel3Msg, 0, 0);
  } else if (id == kCombo && code == CBN_SELCHANGE) {
    // Stored with the next save and applied at the next start, as Label8 tells the user.
    const auto index = ::SendMessageW(ComboBox1, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
      std::wstring name(static_cast<size_t>(::SendMessageW(ComboBox1, CB_GETLBTEXTLEN, index, 0)),
                        L'\0');
      ::SendMessageW(ComboBox1, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(name.data()));
      gstyle = Narrow(name.c_str());
    }
  } else if (id == kList && code == LBN_DBLCLK) {
    if (Busy() || !OpenLogEntry) return;
    const auto row = static_cast<int>(::SendMessageW(ListBox1, LB_GETCURSEL, 0, 0));
    if (auto entry = LogEntryAt(row)) OpenLogEntry(*entry);
  }
}

void TForm1::DropFiles(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length first, so a path of any length comes whole.
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    path.resize(::DragQueryFileW(drop, i, path.data(), length + 1));
    paths.push_back(Narrow(path));
  }
  // The drop is finished before the batch starts, so the program the files came from is not
  // held up for the length of the batch.
  ::DragFinish(drop);
  if (Busy() || paths.empty()) return;
  dropped_ = std::move(paths);
  ::PostMessageW(hwnd_, kDropMsg, 0, 0);
}

settings::TDotsweepSettings TForm1::Choices() const {
  settings::TDotsweepSettings s;
  RECT r{};
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (::IsIconic(hwnd_) && ::GetWindowPlacement(hwnd_, &place))
    r = place.rcNormalPosition;
  else
    ::GetWindowRect(hwnd_, &r);
  s.Fm1x = r.left, s.Fm1y = r.top;
  s.Fm1w = r.right - r.left, s.Fm1h = r.bottom - r.top;
  s.rb1 = Checked(RadioButton1);
  s.rb2 = Checked(RadioButton2);
  s.rb3 = Checked(RadioButton3);
  s.rb4 = Checked(RadioButton4);
  s.rb5 = Checked(RadioButton5);
  s.ed1 = Narrow(TextOf(Edit1));
  s.lb1 = Narrow(TextOf(Label1));
  s.lb2 = Narrow(TextOf(LabelPreFolder));
  s.Fidx = Fidx;
  s.gstyle = gstyle;
  s.rg1 = ItemIndex(RadioGroup1);
  s.rg2 = ItemIndex(RadioGroup2);
  return s;
}

void TForm1::ShowChoices(const settings::TDotsweepSettings& s) {
  const bool selected[] = {s.rb1, s.rb2, s.rb3, s.rb4, s.rb5};
  const HWND buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
  for (int i = 0; i < 5; ++i) Check(buttons[i], selected[i]);
  if (Narrow(TextOf(Edit1)) != s.ed1) ::SetWindowTextW(Edit1, Widen(s.ed1).c_str());
  ::SetWindowTextW(Label1, Widen(s.lb1).c_str());
  ::SetWindowTextW(LabelPreFolder, Widen(s.lb2).c_str());
  FitLabel(LabelPreFolder);
  SetItemIndex(RadioGroup1, s.rg1);
  SetItemIndex(RadioGroup2, s.rg2);
}

void TForm1::EnableFolderField(bool enabled) {
  ::EnableWindow(Edit1, enabled);
  ::EnableWindow(Button1, enabled);
}

std::string TForm1::KnownFolder(TKnownFolder which) const {
  wchar_t* path = nullptr;
  const KNOWNFOLDERID& id = which == TKnownFolder::Desktop ? FOLDERID_Desktop : FOLDERID_Documents;
  std::string out;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
    out = Narrow(path);
  ::CoTaskMemFree(path);
  return out;
}

std::string TForm1::DecimalPoint() const {
  wchar_t mark[8] = {};
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, mark, 8) <= 1) return ".";
  return Narrow(mark);
}

bool TForm1::EscapeHeld() const {
  return (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

bool TForm1::HandleWaitingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quitAsked_ = true;
      quitCode_ = static_cast<int>(msg.wParam);
      continue;
    }
    Dispatch(msg);
  }
  return !quitAsked_;
}

void TForm1::WaitForWorker(platform::Process& worker) {
  // The thread sleeps until the worker ends or a message comes. The slow tick only keeps
  // reading what the worker writes on its standard error.
  do {
    HandleWaitingMessages();
  } while (!worker.WaitEndOrMessage(250));
  // A request to quit that came meanwhile is the message loop's, once the batch is over.
  if (quitAsked_) {
    quitAsked_ = false;
    ::PostQuitMessage(quitCode_);
  }
}

std::optional<TFileAnswer> TForm1::OpenFiles(const TFileRequest& request) {
  TCom<IFileOpenDialog> dialog =
      OpenDialog(FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST, request.title, request.initialFolder);
  if (!dialog) return std::nullopt;
  std::vector<std::pair<std::wstring, std::wstring>> filters;
  for (const std::string& f : request.filters) filters.push_back(FilterOf(f));
  std::vector<COMDLG_FILTERSPEC> types;
  for (const auto& [name, patterns] : filters) types.push_back({name.c_str(), patterns.c_str()});
  if (!types.empty()) {
    dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
    dialog->SetFileTypeIndex(
        static_cast<UINT>(std::clamp<int>(request.filterIndex, 1, static_cast<int>(types.size()))));
  }
  dialog->SetFileName(Widen(request.fileName).c_str());
  if (dialog->Show(hwnd_) != S_OK) return std::nullopt;

  TFileAnswer answer;
  TCom<IShellItemArray> items;
  DWORD count = 0;
  if (FAILED(dialog->GetResults(items.Out())) || FAILED(items->GetCount(&count)))
    return std::nullopt;
  for (DWORD i = 0; i < count; ++i) {
    TCom<IShellItem> item;
    if (FAILED(items->GetItemAt(i, item.Out()))) continue;
    if (auto path = PathOf(item.operator->())) answer.files.push_back(*path);
  }
  UINT index = 1;
  if (SUCCEEDED(dialog->GetFileTypeIndex(&index)) && index >= 1)
    answer.filterIndex = static_cast<int>(index);
  return answer;
}

std::optional<std::string> TForm1::BrowseFolder(const std::string& caption,
                                                const std::string& start) {
  TCom<IFileOpenDialog> dialog = OpenDialog(FOS_PICKFOLDERS, caption, start);
  if (!dialog) return std::nullopt;
  if (dialog->Show(hwnd_) != S_OK) return std::nullopt;
  TCom<IShellItem> item;
  if (FAILED(dialog->GetResult(item.Out()))) return std::nullopt;
  return PathOf(item.operator->());
}

void TForm1::Message(const std::string& text) {
  ::MessageBoxW(hwnd_, Widen(text).c_str(), L"Dotsweep", MB_OK);
}

void TForm1::ClearLog() {
  ::SendMessageW(ListBox1, LB_RESETCONTENT, 0, 0);
  logWidth_ = 0;
  ::SendMessageW(ListBox1, LB_SETHORIZONTALEXTENT, 0, 0);
}

void TForm1::AppendLog(const std::string& line) {
  const std::wstring wide = Widen(line);
  ::SendMessageW(ListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // Long paths scroll sideways rather than being cut.
  const int width = static_cast<int>(TextSize(logFont_, wide).cx) + 8;
  if (width > logWidth_) {
    logWidth_ = width;
    ::SendMessageW(ListBox1, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
  }
}

void TForm1::ShowLog() {
  ShowPage(1);
}

void TForm1::CloseWindow() {
  // Posted: the batch that asks for it is still on the stack.
  ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

}  // namespace frontend::win
