// The About box: name, version from the program's own version resource, and its maker, with the
// program icon. Without a readable version resource there is nothing to tell, so no box.
#include "app/program_file.h"
#include "app/rekko.h"
#include "text/text.h"

void rekko::show_about() {
    VS_FIXEDFILEINFO info;
    if (!get_fixed_version_info(info)) {
        return;
    }
    const std::wstring text = std::wstring(rekko_title) + L" " +
                              utf8_to_wide(format_version(info)) + L"\nMade by the " + rekko_title +
                              L" developers.";
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = handle;
    box.hInstance = GetModuleHandleW(nullptr);
    box.lpszText = text.c_str();
    box.lpszCaption = rekko_title;
    box.dwStyle = MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(icon_program);
    MessageBoxIndirectW(&box);
}
