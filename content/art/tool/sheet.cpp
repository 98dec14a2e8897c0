// Lays every drawn UI picture out on one review sheet.
#include "pictures.h"

int main(int argc, char** argv) {
  return art::DrawArtMain(argc, argv, nullptr);
}
