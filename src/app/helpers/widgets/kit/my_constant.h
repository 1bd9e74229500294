#pragma once

// Default corner radii of the kit's cards, containers and buttons.
struct MyConstantData {
  double cardRadius = 4;
  double containerRadius = 4;
  double buttonRadius = 4;
};

class MyConstant {
 public:
  static const MyConstantData& constant() {
    static const MyConstantData data;
    return data;
  }
};
