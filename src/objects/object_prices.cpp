#include "objects/object_prices.h"

// stand-in: bodies follow; the declarations are settled.
void set_object_identified(object_entry*) {}
void set_object_fully_known(object_entry*) {}
void set_kind_recognised(const object_entry*) {}
void set_kind_tried_mark(const object_entry*) {}
int32_t pval_property_price(uint32_t, int32_t) { return 0; }
int32_t object_property_price(const object_entry&, uint32_t) { return 0; }
int32_t object_true_price(const object_entry&) { return 0; }
int32_t object_shown_price(const object_entry&) { return 0; }
void share_device_charges(object_entry*, object_entry*, int) {}
void trim_wand_charges(object_entry*, int) {}
