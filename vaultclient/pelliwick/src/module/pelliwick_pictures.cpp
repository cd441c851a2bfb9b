// The library's export of its pictures.
#include "picture_table.h"
#include "pelliwick/exports.h"

#include <exception>
#include <type_traits>

// Nothing may leave a C export: a failure gives no picture.
extern "C" __attribute__((visibility("default"))) HICON ghLoadWfPictureImpl(int id) {
    try {
        return pelliwick::MakePicture(pelliwick::DrawingOfPicture(id));
    } catch (const std::exception&) {
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&ghLoadWfPictureImpl), pelliwick::LoadPictureFunction>);
