/* Writes a PDF of <pages> pages through cairo, each page with a line of
 * DejaVu Sans and one of DejaVu Serif Bold: real PDFs for the parser tests
 * and benchmarks. Usage: MakeCairoPdf <out.pdf> <pages> */
#include <cairo-pdf.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s out.pdf pages\n", argv[0]);
        return 2;
    }
    const int pages = atoi(argv[2]);
    cairo_surface_t* surface = cairo_pdf_surface_create(argv[1], 595, 842);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i)
    {
        char line[64];
        snprintf(line, sizeof line, "Page %d of the quick brown fox", i + 1);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 18);
        cairo_move_to(cr, 50, 100);
        cairo_show_text(cr, line);
        cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_move_to(cr, 50, 140);
        cairo_show_text(cr, "jumps over the lazy dog");
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const int ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok ? 0 : 1;
}
