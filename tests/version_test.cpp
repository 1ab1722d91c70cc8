// Tarnwick.exe's version resource, read back the way Windows Explorer reads it.
//   version_test PATH-TO-Tarnwick.exe
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Path of the executable under test, set by main from its first argument before any test runs.
std::wstring g_program;

class VersionTest : public testing::Test {
 protected:
  // Reads the whole version resource into data once per test. GetFileVersionInfoSizeW returns 0
  // when the file has no resource, which stops the test before data is sized.
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(g_program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    data.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(g_program.c_str(), 0, size, data.data()));
  }

  // VerQueryValueW leaves value pointing into data, and the text is copied out into the returned
  // string. An absent or empty value comes back as "(missing)", so a failed expectation names the
  // gap.
  std::wstring String(const wchar_t* path) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), path, &value, &length) || length == 0) return L"(missing)";
    return static_cast<const wchar_t*>(value);
  }

  std::vector<unsigned char> data;
};

TEST_F(VersionTest, NumbersAre1000) {
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root path "\\" gives the fixed block. Each version word packs two 16-bit parts, high
  // first: 0x00010000 with 0 after it reads as 1.0.0.0.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionTest, IsInSimplifiedChineseWithTheUnicodeCodePage) {
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // At least one language and code page pair must be there before the first is read.
  ASSERT_GE(length, sizeof(Translation));
  EXPECT_EQ(translation->language, 0x0804) << "2052, Chinese (Simplified, PRC)";
  EXPECT_EQ(translation->codePage, 1200) << "Unicode";
}

TEST_F(VersionTest, TextsSay100) {
  // The block's name is the Translation pair in hex: 0804, then 04b0, which is 1200.
  EXPECT_EQ(String(L"\\StringFileInfo\\080404b0\\FileVersion"), L"1.00");
  EXPECT_EQ(String(L"\\StringFileInfo\\080404b0\\ProductVersion"), L"1.00");
  EXPECT_EQ(String(L"\\StringFileInfo\\080404b0\\ProductName"), L"Tarnwick");
  EXPECT_EQ(String(L"\\StringFileInfo\\080404b0\\OriginalFilename"), L"Tarnwick.exe");
}

}  // namespace

int main(int argc, char** argv) {
  // InitGoogleTest removes its own flags from argv first, so argv[1] is the first argument left;
  // without one the run ends with 2 before any test.
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: version_test PATH-TO-Tarnwick.exe\n");
    return 2;
  }
  const std::string path = argv[1];
  g_program.assign(path.begin(), path.end());
  return RUN_ALL_TESTS();
}
