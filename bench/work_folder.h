// A folder of one bench run's own under the temporary folder ("rekko-NAME-XXXXXX"), for the
// files the programs it times write, so that two runs at once never write over each other's
// GIFs; removed with everything in it when the run ends.
#pragma once

#include <filesystem>
#include <string>

class work_folder {
  public:
    // Ends the program with a message when no folder can be made: a bench has no way on.
    explicit work_folder(const std::string& name);
    ~work_folder();
    work_folder(const work_folder&) = delete;
    work_folder& operator=(const work_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};
