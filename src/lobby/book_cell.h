// What one cell of the collection book says beside its picture: the prize's
// name and its sale price, and whether its sale control can pay anything.
// It reads what the book already shows (the picture it set, the count it
// wrote, whether the placeholder is up), so a cell's words always match its
// picture, mid-turn too. A never-won prize keeps its name hidden under "？？？"
// as its picture is.
#pragma once

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/registry.h"
#include "ui/ui.h"

namespace pm::lobby {

class BookCell : public Component {
 public:
  static constexpr const char* kTypeName = "BookCell";
  static void describe(TypeBuilder<BookCell>& t);

  std::string check_scene(const BuiltScene& scene) const override;
  void update(float dt) override;

  Ref<Image> picture;       // the prize picture the book sets
  Ref<Text> count;          // the owned count the book writes
  Ref<GameObject> hatena;   // the never-won placeholder over the picture
  Ref<Text> name;           // written here: the prize's name
  Ref<Text> price;          // written here: what one copy sells for
  Ref<Button> sell;         // the cell's sale control, on the current page only
};

}  // namespace pm::lobby
