/*
 * Reads an image's state from GIMP: its dirty flag, its paths and the fonts of its text layers.
 * ReadState uses the state read before to decide whether the file path and the fonts must be read
 * again. Strings from GIMP pass through TakeString, which copies and frees them.
 */
#include "GimpImages.h"

#include <libgimp/gimp.h>

#include "GimpTextFonts.h"

namespace GimpImages
{
namespace
{
std::string TakeString(gchar* text)
{
    std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
}

std::string PathOfURI(const std::string& uri)
{
    if (uri.empty())
        return uri;
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    // A URI that names no local file, such as an http one, gives null here and so an empty path.
    return path != nullptr ? TakeString(path) : std::string();
}

std::string ImagePath(gint32 image)
{
    std::string path = TakeString(gimp_image_get_filename(image));
    if (path.empty())
        path = PathOfURI(TakeString(gimp_image_get_imported_uri(image)));
    return path;
}

void CollectTextLayerFonts(const gint* items, gint count, std::vector<std::string>& descriptions)
{
    for (gint i = 0; i < count; ++i)
    {
        if (gimp_item_is_group(items[i]))
        {
            gint children = 0;
            gint* list = gimp_item_get_children(items[i], &children);
            CollectTextLayerFonts(list, children, descriptions);
            g_free(list);
        }
        else if (gimp_item_is_text_layer(items[i]))
        {
            // The layer's own font goes in first, because back() then hands it on with the markup.
            descriptions.push_back(TakeString(gimp_text_layer_get_font(items[i])));
            const auto spans = GimpTextFonts::FontDescriptionsFromMarkup(
                TakeString(gimp_text_layer_get_markup(items[i])), descriptions.back());
            descriptions.insert(descriptions.end(), spans.begin(), spans.end());
        }
    }
}
}  // namespace

SGimpImageState ReadState(int32_t image, const SGimpImageState* before)
{
    SGimpImageState state;
    state.id = image;
    state.dirty = gimp_image_is_dirty(image);
    // Dirty before and clean now suggests a save, so path and fonts are both read again; clean
    // both times keeps the old path and skips the fonts.
    const bool fresh = before == nullptr || (before->dirty && !state.dirty);
    state.path = fresh ? ImagePath(image) : before->path;
    state.exportedPath = PathOfURI(TakeString(gimp_image_get_exported_uri(image)));
    state.hasFonts = fresh || state.dirty;
    // When hasFonts is false the list is empty because it was not read, not because the image has
    // no text.
    if (state.hasFonts)
        state.fontDescriptions = TextLayerDescriptions(image);
    return state;
}

std::vector<std::string> TextLayerDescriptions(int32_t image)
{
    std::vector<std::string> descriptions;
    gint count = 0;
    gint* layers = gimp_image_get_layers(image, &count);
    CollectTextLayerFonts(layers, count, descriptions);
    g_free(layers);
    return descriptions;
}
}  // namespace GimpImages
