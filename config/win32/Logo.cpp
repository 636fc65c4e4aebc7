/*
 * Paints the logo with GDI into a rectangle of the caller's device context. DrawLogo works from
 * back to front: gradient, arrow, two lines of text, then the frame, so a later step covers an
 * earlier one. The places follow from the rectangle's size, while the font heights are fixed.
 */
#include "config/win32/Logo.h"

namespace zsr::config::win32 {

namespace {

void FillGradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom)
{
    const int height = area.bottom - area.top;
    for (int y = 0; y < height; ++y) {
        // Mixes linearly from a at the first line to b at the last. With 24 to 70 over 88 lines, y
        // = 43 gives 24 + 46 * 43 / 87 = 46 and y = 87 gives 70. A height of 1 divides by 1, not
        // by zero.
        const auto mix = [&](int a, int b) { return a + (b - a) * y / (height > 1 ? height - 1 : 1); };
        const COLORREF colour = RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
            mix(GetBValue(top), GetBValue(bottom)));
        // FillRect leaves out the right and bottom edges, so this covers exactly one line.
        const RECT line {area.left, area.top + y, area.right, area.top + y + 1};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

void DrawArrow(HDC dc, int centreX, int top, int size, LogoArrow arrow)
{
    // For size 40 the head is 40 wide and 20 high, and the shaft reaches 8 to either side of the
    // centre.
    const int half = size / 2;
    const int shaft = size / 5;
    POINT points[7];
    // Both outlines start at the tip and go round by the right side; "down" is "up" mirrored top
    // to bottom.
    if (arrow == LogoArrow::Up) {
        points[0] = {centreX, top};
        points[1] = {centreX + half, top + half};
        points[2] = {centreX + shaft, top + half};
        points[3] = {centreX + shaft, top + size};
        points[4] = {centreX - shaft, top + size};
        points[5] = {centreX - shaft, top + half};
        points[6] = {centreX - half, top + half};
    } else {
        points[0] = {centreX, top + size};
        points[1] = {centreX + half, top + half};
        points[2] = {centreX + shaft, top + half};
        points[3] = {centreX + shaft, top};
        points[4] = {centreX - shaft, top};
        points[5] = {centreX - shaft, top + half};
        points[6] = {centreX - half, top + half};
    }
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 215, 240));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 7);
    // The old objects go back first, since a brush or pen must not be deleted while selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void DrawCentredText(HDC dc, const RECT& area, const char* text, int height, int weight)
{
    HFONT font = CreateFontA(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    // Keeps the gradient visible behind the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT box = area;
    // DT_VCENTER works only together with DT_SINGLELINE.
    DrawTextA(dc, text, -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

void DrawLogo(HDC dc, const RECT& area, LogoArrow arrow)
{
    FillGradient(dc, area, RGB(24, 64, 140), RGB(70, 140, 210));
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // For an area 88 high starting at 0, the arrow runs from 8 to 52, the name's box from 54 to 72
    // and the product's from 70 to 86.
    const int arrowSize = height / 2;
    DrawArrow(dc, area.left + width / 2, area.top + height / 10, arrowSize, arrow);
    const RECT name {area.left, area.top + height / 10 + arrowSize + 2, area.right, area.top + height * 3 / 4 + 6};
    DrawCentredText(dc, name, "ZOFA", 14, FW_BOLD);
    const RECT product {area.left, name.bottom - 2, area.right, area.bottom - 2};
    DrawCentredText(dc, product, "Sentrel", 11, FW_NORMAL);
    // A stock brush is shared by the system and needs no deleting.
    FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

}  // namespace zsr::config::win32
