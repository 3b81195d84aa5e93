// What Explorer shows of the programs: the version information (product, version, the file
// description in Japanese and in English) and the icon in every size asked for, read back
// from the built files through the system's own resource calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct TProgram {
  const char* path;
  const wchar_t* description_en;
  const wchar_t* description_ja;
  std::vector<int> icon_sizes;
};

// One row per program given to dotsweep_windows_resources().
const std::vector<TProgram> kPrograms = {
#include "resources/programs.inc"
};

std::wstring Wide(const std::string& utf8) {
  return std::filesystem::path(utf8).wstring();
}

std::string Name(const TProgram& p) {
  return std::filesystem::path(p.path).filename().string();
}

class VersionInfo {
 public:
  explicit VersionInfo(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return;
    data_.resize(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data_.data())) data_.clear();
  }
  bool Present() const { return !data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() const {
    void* p = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(data_.data(), L"\\", &p, &len) || len < sizeof(VS_FIXEDFILEINFO))
      return nullptr;
    return static_cast<const VS_FIXEDFILEINFO*>(p);
  }
  // Language and code page pairs, as "041104b0".
  std::vector<std::wstring> Translations() const {
    void* p = nullptr;
    UINT len = 0;
    std::vector<std::wstring> out;
    if (!VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &p, &len)) return out;
    const auto* pairs = static_cast<const WORD*>(p);
    for (UINT i = 0; i + 1 < len / sizeof(WORD); i += 2) {
      wchar_t block[9];
      swprintf(block, 9, L"%04x%04x", pairs[i], pairs[i + 1]);
      out.emplace_back(block);
    }
    return out;
  }
  // A string of one block; "<missing>" when absent.
  std::wstring String(const std::wstring& block, const std::wstring& name) const {
    void* p = nullptr;
    UINT len = 0;
    const std::wstring key = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (!VerQueryValueW(data_.data(), key.c_str(), &p, &len)) return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(p));
  }

 private:
  std::vector<uint8_t> data_;
};

TEST(Resources, EveryProgramIsListed) {
  std::vector<std::string> names;
  for (const auto& p : kPrograms) names.push_back(Name(p));
  EXPECT_NE(std::find(names.begin(), names.end(), "DotsweepSub.exe"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "dotsweep-cli.exe"), names.end());
}

TEST(Resources, VersionInformationInJapaneseAndEnglish) {
  const std::wstring version = Wide(DOTSWEEP_VERSION);
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(Name(program));
    const VersionInfo info(Wide(program.path));
    ASSERT_TRUE(info.Present()) << "no version information";
    const VS_FIXEDFILEINFO* fixed = info.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD ms = (DOTSWEEP_VERSION_MAJOR << 16) | DOTSWEEP_VERSION_MINOR;
    const DWORD ls = DOTSWEEP_VERSION_PATCH << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(info.Translations(), (std::vector<std::wstring>{L"041104b0", L"040904b0"}));
    const std::wstring file_name = Wide(Name(program));
    for (const auto& [block, description] :
         {std::pair{L"041104b0", program.description_ja}, {L"040904b0", program.description_en}}) {
      SCOPED_TRACE(testing::Message() << "block " << std::filesystem::path(block).string());
      EXPECT_EQ(info.String(block, L"ProductName"), L"Dotsweep");
      EXPECT_EQ(info.String(block, L"ProductVersion"), version);
      EXPECT_EQ(info.String(block, L"FileVersion"), version);
      EXPECT_EQ(info.String(block, L"OriginalFilename"), file_name);
      EXPECT_EQ(info.String(block, L"FileDescription"), description);
    }
  }
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

// A resource of a module loaded as data, as bytes; empty when absent. Types by number
// (3 icon, 14 icon group, 24 manifest): the RT_ names follow the narrow API here.
std::string Resource(HMODULE module, const wchar_t* type, WORD id) {
  HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!r) return {};
  HGLOBAL g = LoadResource(module, r);
  const void* p = g ? LockResource(g) : nullptr;
  return p ? std::string(static_cast<const char*>(p), SizeofResource(module, r)) : std::string();
}

TEST(Resources, IconOneInEverySizeAskedFor) {
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(Name(program));
    HMODULE module = LoadLibraryExW(Wide(program.path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "cannot load as data, error " << GetLastError();

    const std::string group = Resource(module, MAKEINTRESOURCEW(14), 1);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader)) << "no icon group 1";
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.type, 1);
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < header.count; ++i) {
      GroupIconEntry e;
      std::memcpy(&e, group.data() + sizeof header + i * sizeof e, sizeof e);
      const int size = e.width == 0 ? 256 : e.width;
      sizes.push_back(size);
      EXPECT_EQ(e.width, e.height);
      EXPECT_EQ(e.bit_count, 32) << size;
      // The image itself: PNG at 256 as Windows expects there, a 32-bit bitmap below.
      const std::string image = Resource(module, MAKEINTRESOURCEW(3), e.id);
      ASSERT_EQ(image.size(), e.bytes) << size;
      if (size == 256) {
        EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
      } else {
        BITMAPINFOHEADER bmp;
        ASSERT_GE(image.size(), sizeof bmp);
        std::memcpy(&bmp, image.data(), sizeof bmp);
        EXPECT_EQ(bmp.biWidth, size);
        EXPECT_EQ(bmp.biHeight, 2 * size);  // colour and mask
        EXPECT_EQ(bmp.biBitCount, 32);
      }
    }
    std::vector<int> wanted = program.icon_sizes;
    std::sort(sizes.begin(), sizes.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(sizes, wanted);

    // And the system makes an icon of it at the size of a shortcut.
    HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0);
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(static_cast<HICON>(icon));
    // The resources come beside the program's own manifest, not in place of it.
    EXPECT_FALSE(Resource(module, MAKEINTRESOURCEW(24), 1).empty());
    FreeLibrary(module);
  }
}

}  // namespace
