// A library of no code, compiled as the other libraries are, in which the
// build with precompiled headers makes the one header of the standard
// headers that they share (see CMakeLists.txt).
