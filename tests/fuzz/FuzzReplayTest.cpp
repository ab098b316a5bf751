// Every input that ever found a fault in a fuzz target is kept under
// tests/fuzz/inputs/<target>/ and goes through the same entry here, in the
// normal and the sanitizer build alike.
#include "FileContent.h"
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// TOWER_SOURCE_DIR is set by the build. Paths are taken from the source tree, not from the working
// directory.
const fs::path sourceDir = TOWER_SOURCE_DIR;

// The names of fuzz/targets.list, in its order.
std::vector<std::string> listedTargets() {
    std::ifstream list(sourceDir / "fuzz" / "targets.list");
    std::vector<std::string> names;
    std::string line;
    // Only the first word of a line counts. Empty lines and lines starting with '#' are skipped. A
    // missing list gives no names.
    while (std::getline(list, line)) {
        if (!line.empty() && line[0] != '#') {
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }
    return names;
}

TEST(FuzzTargetListTest, ScriptAndTableNameTheSameTargets) {
    std::vector<std::string> tabled;
    for (const fuzz::Target& target : fuzz::targets()) {
        tabled.push_back(target.name);
    }
    // The order must match too, not just the set of names.
    EXPECT_EQ(listedTargets(), tabled);
}

TEST(FuzzTargetListTest, EveryInputFolderNamesATarget) {
    const fs::path inputs = sourceDir / "tests" / "fuzz" / "inputs";
    // A tree with no inputs folder has nothing to check, so the test passes.
    if (!fs::is_directory(inputs)) {
        return;
    }
    for (const fs::directory_entry& folder : fs::directory_iterator(inputs)) {
        EXPECT_TRUE(folder.is_directory()) << folder.path();
        // A folder whose name has no target would be left out of the replay, so it fails here.
        EXPECT_NE(fuzz::findTarget(folder.path().filename().string()), nullptr) << folder.path();
    }
}

class FuzzReplayTest : public testing::TestWithParam<std::string> {};

TEST_P(FuzzReplayTest, KeptInputsPassThroughTheEntry) {
    const fuzz::Target* target = fuzz::findTarget(GetParam());
    ASSERT_NE(target, nullptr);
    // The engine is made quiet before any input runs.
    fuzz::quietEngine();
    const fs::path folder = sourceDir / "tests" / "fuzz" / "inputs" / GetParam();
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no input of this target has found a fault";
    }
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    // Sorting fixes the order, because directory iteration has none.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = fileContent(file.string());
        // The target must return 0 for every kept input.
        EXPECT_EQ(target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, testing::ValuesIn(listedTargets()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // gtest allows only letters, digits and underscores in parameter
                             // names, so each '-' in a target name becomes '_'.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
