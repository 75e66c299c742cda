// The art generator: what a picture file becomes, and the mistakes in one it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What one generator run leaves behind; status is its exit code, or -1 if the command did not exit
// normally.
struct Result {
  int status;
  std::string output;  // the generated file
  std::string errors;
};

// Each test gets a directory of its own, where run() writes the picture file, starts the generator
// through the shell and reads both of its outputs back.
class ArtGen : public ::testing::Test {
 protected:
  Result run(const std::string& art) {
    // The unnamed stream dies at the end of this statement, which closes the file before the
    // generator opens it.
    std::ofstream(dir / "art.txt") << art;
    const std::string command = std::string(VPC_BINARY_DIR) + "/tools/artgen cpp " +
                                (dir / "art.txt").string() + " " + (dir / "out.cpp").string() +
                                " 2> " + (dir / "errors.txt").string();
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp("out.cpp"), slurp("errors.txt")};
  }
  // A file that cannot be opened reads as an empty string, so a refused run need not have written
  // out.cpp.
  std::string slurp(const char* name) {
    std::ifstream in(dir / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TempDir temp;
  // A reference into temp, so temp has to stay declared before it.
  const fs::path& dir = temp.path();
};

TEST_F(ArtGen, PicturesAndFramesBecomeImagesWithTheirSizes) {
  const Result r =
      run("header data/x.h\n"
          "# a comment\n"
          "colour . 0\n"
          "ramp abc 40   blue\n"
          "bands 2 7 9\n"
          "picture dot\n"
          "a.c\n"
          "/b/\n"
          "picture spin 0\n"
          "ab\n"
          "# between pictures\n"
          "picture spin 1\n"
          "ba\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.output.find("#include \"data/x.h\""), std::string::npos);
  // The picture's name with its first letter raised goes into the constants: dot gives kDotRows
  // and kDotCols.
  EXPECT_NE(r.output.find("static_assert(kDotRows == 2 && kDotCols == 3"), std::string::npos);
  // Sizes are two bytes each, low byte first. The ramp gives a, b and c 40, 41 and 42, so "a.c"
  // becomes 40, 0, 42; the two slashes of "/b/" differ, 7 and 9, because a band's colour depends
  // on the position.
  EXPECT_NE(r.output.find("dotImage = {\n    2, 0, 3, 0,  // rows, cols\n    40, 0, 42, \n"
                          "    7, 41, 9, \n};"),
            std::string::npos)
      << r.output;
  // Numbered pictures of one name become one array with a count. The comment line after "ab" adds
  // no row, so the frame stays one row high.
  EXPECT_NE(r.output.find("static_assert(kSpinRows == 1 && kSpinCols == 2 && kSpinCount == 2"),
            std::string::npos);
  EXPECT_NE(r.output.find("spinImages = {{\n    {  // spin 0\n        1, 0, 2, 0,  // rows, cols\n"
                          "        40, 41, \n    },\n    {  // spin 1\n"),
            std::string::npos)
      << r.output;
}

TEST_F(ArtGen, RefusesMistakesNamingWhereTheyAre) {
  const std::string key = "header data/x.h\ncolour . 0\n";
  const struct {
    std::string art;
    std::string message;
  } cases[] = {
      {key + "picture p\n.x\n", "row 0: character 'x' has no colour"},
      {key + "picture p\n..\n...\n", "art.txt:5: row of 3 pixels in a picture 2 wide"},
      {key + "colour . 3\npicture p\n.\n", "art.txt:3: '.' has a colour already"},
      {key + "colour x 256\npicture p\n.\n", "art.txt:3: '256' is no index 0..255"},
      {key + "picture p\n/\n", "'/' used without a bands line"},
      {key + "picture p 1\n.\n", "art.txt:3: frames of 'p' must be numbered 0, 1, ... in order"},
      {key + "picture p 0\n.\npicture p 1\n..\n", "frame 1 of 'p' differs in size from frame 0"},
      {key + "picture p\n.\npicture p\n.\n", "art.txt:5: picture 'p' is there already"},
      {key + "picture 9p\n.\n", "art.txt:3: expected: picture NAME"},
      {"colour . 0\npicture p\n.\n", "no header line"},
      {key + "shade . 1\n", "art.txt:3: unknown keyword 'shade'"},
      {key, "no picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Result r = run(c.art);
    // Exactly 1, so a crash or a generator that could not be started does not pass for a refusal.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
}

}  // namespace
