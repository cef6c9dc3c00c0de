#version 410 core
// Sets the bit of this quad's piece in the tile's 96-bit mask (blended with logical OR).
flat in int piece;
out uvec4 mask;

void main() {
  mask = uvec4(0u);
  mask[piece / 32] = 1u << uint(piece % 32);
}
