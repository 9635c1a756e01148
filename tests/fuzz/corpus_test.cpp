// Replays every target's corpus: the seeds, and the inputs that once found a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/fuzz/target.h"

namespace tests::fuzz {
namespace {

class Corpus : public testing::Test {
 public:
  explicit Corpus(std::string_view name) : name_(name) {}

  void TestBody() override {
    // It stays until the process ends, as the tasks that it has started do.
    static Target* const target = targets().at(name_)().release();
    int seeds = 0;
    for (const auto& file : std::filesystem::directory_iterator(kCorpora / name_)) {
      std::ifstream stream(file.path(), std::ios::binary);
      const Piece input(std::istreambuf_iterator<char>(stream), {});
      std::puts(file.path().c_str());
      std::fflush(stdout);
      const bool understood = target->try_input(input);
      if (file.path().filename().string().starts_with("fault-")) continue;
      EXPECT_TRUE(understood) << file << " is no use as a seed";
      ++seeds;
    }
    EXPECT_GT(seeds, 0);
    EXPECT_FALSE(target->try_input(base::as_bytes("noise"))) << "anything would pass for a seed";
  }

 private:
  inline static const std::filesystem::path kCorpora = CORPORA;
  std::string_view name_;
};

}  // namespace
}  // namespace tests::fuzz

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (const auto& target : tests::fuzz::targets()) {
    const std::string_view name = target.first;
    testing::RegisterTest("Corpus", name.data(), nullptr, nullptr, __FILE__, __LINE__,
                          [name] { return new tests::fuzz::Corpus(name); });
  }
  return RUN_ALL_TESTS();
}
