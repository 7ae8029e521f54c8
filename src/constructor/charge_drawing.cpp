/*
 * Puts a table row's icons and colours on two UI images, or one image's look on another, and
 * copies a charge between rows; row ids outside the table and null images are skipped.
 */
#include "constructor/charge_drawing.h"

#include "constructor/create.h"

namespace fw {
namespace {

bool validRow(int id) { return id >= 0 && id < int(ChargeTable{}.size()); }

}  // namespace

void drawCharge(const Create& create, int id, UiImage* eff1, UiImage* eff2) {
  if (!validRow(id)) return;
  const ChargeRow& row = create.ZaradsArray[size_t(id)];
  if (eff1) {
    eff1->picture = create.effectIcon(row[ChargeColumn::kEffect1]);
    eff1->color = create.paletteColor(row[ChargeColumn::kColor1]);
  }
  if (eff2) {
    eff2->picture = create.effectIcon(row[ChargeColumn::kEffect2]);
    eff2->color = create.paletteColor(row[ChargeColumn::kColor2]);
  }
}

void copyCharge(Create& create, int from, int to) {
  if (from == to || !validRow(from) || !validRow(to)) return;
  const ChargeRow& src = create.ZaradsArray[size_t(from)];
  ChargeRow& dst = create.ZaradsArray[size_t(to)];
  // The loop covers columns 0 to 4 and stops before kStartIn, so copying row 2 onto row 7 leaves
  // row 7 its own firing time.
  for (int c = ChargeColumn::kEffect1; c <= ChargeColumn::kLifeTime; ++c) dst[size_t(c)] = src[size_t(c)];
}

void copyLook(const UiImage* from, UiImage* to) {
  if (!from || !to) return;
  to->picture = from->picture;
  to->color = from->color;
}

}  // namespace fw
