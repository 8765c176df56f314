// A fresh folder under the temporary folder for one test, removed afterwards with everything in
// it: read-only files, and levels deeper than 260 characters, included. Its name carries the
// test's name and this process's id ("rekko-NAME-PID-N"), so that test programs running at the
// same time, from one build or from several, never meet in one folder.
#pragma once

#include <filesystem>
#include <string>

class temp_folder {
  public:
    explicit temp_folder(const std::string& name);
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    std::wstring path_of(const std::string& name) const;
    // The folder's path, ending with a separator.
    std::wstring folder() const;
    // The last part of the folder's path, in UTF-8.
    std::string folder_name() const;

    // Writes text as the whole file name and returns its path.
    std::wstring write(const std::string& name, const std::string& text) const;

    // Makes nested folders inside this one until the path is at least min_chars long and
    // returns it with a separator at the end.
    std::wstring make_deep_folder(size_t min_chars) const;

  private:
    std::filesystem::path dir_;
};

// Removes a folder and everything in it, as temp_folder does; a missing folder is no failure.
void remove_tree(const std::wstring& folder);
