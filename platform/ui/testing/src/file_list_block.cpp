#include "ui_testing/file_list_block.h"

#include "clipboard_formats.h"

namespace ui_testing {

HGLOBAL FileListBlock(const std::vector<std::u16string>& paths) { return ui::detail::MakeFileListBlock(paths); }

}  // namespace ui_testing
