// The program each layer library is linked into whole (cmake/Layers.cmake): it does
// nothing; linking it is the check that the library needs no layer it does not name.
int main() {
  return 0;
}
