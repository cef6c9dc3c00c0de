
// Where the fragment lies in the box the debris boxes' vertex stage drew (debris_quads.glsl).
noperspective in vec2 boxAt;
flat in float boxOval;

// False outside the ellipse of an oval box: its piece cannot show there. The passes that draw and
// composite the layers leave the same pixels, so they work over one region (which the clearing,
// over the whole boxes, covers).
// Leaving a whole block early is what saves the time: a software rasteriser stops shading a block
// once all its pixels are discarded.
bool insideBox() { return boxOval < 0.5 || dot(boxAt, boxAt) <= 1.0; }
