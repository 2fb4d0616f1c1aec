#include "tests/support/TestPlatform.h"

#include <filesystem>
#include <random>
#include <stdexcept>

std::string MakeTemporaryFolder() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder = base / ("vorlix-test-" + std::to_string(random()));
        std::error_code error;
        // Fails when the name is taken, so the folder is the test's alone.
        if (std::filesystem::create_directory(folder, error))
            return folder.string();
    }
    throw std::runtime_error("cannot make a temporary folder under " + base.string());
}
