#pragma once

// GType1MetricsFiles: the metrics files that come beside a Type 1 font's
// own file (".afm", ".inf", ".pfm" of the same base name in the same
// folder as a ".pfb", ".pfa" or ".t1"). They hold no outlines: an add that
// takes the font leaves them where they are without counting them as files
// it refused, and analyses the pair once, from its outline file, so that
// the face is stored by that file whatever order the files came in. (The
// analysis of a ".pfm" reads its ".pfb" too, and the two analyses raced to
// store the face, by the metrics file as often as not: a face without
// glyphs that cannot be activated.)
//
// Extensions compare case-insensitively ("FONT.PFM" beside "FONT.PFB"),
// folders and base names byte-exactly. Time linear in the number of files.

#include <string>
#include <utility>
#include <vector>

class GType1MetricsFiles
{
public:
    GType1MetricsFiles() = delete;

    // files without the metrics files whose Type 1 font is among them, in
    // the order given.
    static std::vector<std::string> WithoutCompanions(const std::vector<std::string>& files);
    // files with each ".pfm" whose outline is not among them but lies
    // beside it (the same name with ".pfb" or ".PFB", a regular file, as
    // the analysis finds it) replaced by that outline, once: the face is
    // then stored by its outline also when the metrics file alone was
    // named. Each replacement is added to replaced as (metrics, outline).
    // Reads the folders of those ".pfm" files only.
    static std::vector<std::string> WithOutlinesOfLoneMetrics(const std::vector<std::string>& files,
                                                              std::vector<std::pair<std::string, std::string>>& replaced);
};
