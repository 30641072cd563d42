## fennick in Octave as users call it: argument and output counts, the size
## line, the count's truncation, shapes, and refusals of bad label maps.
function test_fennick ()
  labels = int32 ([0 0 1 1 1; 0 0 1 1 1; 2 2 2 1 1; 2 2 2 1 1]);
  img = zeros (4, 5, 3);

  printed = evalc ("[out, distances] = fennick (img, labels, 3);");
  assert (strcmp (printed, sprintf ("Size = (rows= 4 ,cols=5 , Dimension = 3)\n")), printed);
  assert (isequal (out, labels) && isa (out, "int32"));
  assert (isa (distances, "double") && isequal (size (distances), [4 5]));
  assert (all (distances(:) >= 0) && any (distances(:) > 0));

  ## The image serves only for its size; its class and values do not matter.
  [~, from_bytes] = fennick (uint8 (255 * rand (4, 5)), labels, 3);
  assert (isequal (from_bytes, distances));
  ## The count is truncated, and a larger count only adds empty regions.
  [~, truncated] = fennick (img, labels, 3.9);
  [~, larger] = fennick (img, labels, 50);
  assert (isequal (truncated, distances) && isequal (larger, distances));
  ## One region without boundary: 1e8 everywhere.
  [~, far] = fennick (img, zeros (4, 5, "int32"), 1);
  assert (isequal (far, 1e8 * ones (4, 5)));
  ## A two-dimensional image is one channel.
  assert (strcmp (evalc ("[a, b] = fennick (img(:, :, 1), labels, 3);"), ...
                  sprintf ("Size = (rows= 4 ,cols=5 , Dimension = 1)\n")));

  ## 0 rows or columns: empty outputs of that shape after the size line.
  printed = evalc ("[a, b] = fennick (zeros (0, 6), zeros (0, 6, 'int32'), 0);");
  assert (strcmp (printed, sprintf ("Size = (rows= 0 ,cols=6 , Dimension = 1)\n")), printed);
  assert (isa (a, "int32") && isa (b, "double") && isequal (size (a), [0 6]) && isequal (size (b), [0 6]));

  refusals = {
    "[a, b] = fennick (img, labels)",                 "fennick:nargin"
    "a = fennick (img, labels, 3)",                   "fennick:nargout"
    "[a, b, c] = fennick (img, labels, 3)",           "fennick:nargout"
    "[a, b] = fennick (img, double (labels), 3)",     "fennick:type"
    "[a, b] = fennick (img, labels', 3)",             "fennick:size"
    "[a, b] = fennick (img, labels, 'x')",            "fennick:type"
    "[a, b] = fennick (img, labels, [])",             "fennick:scalar"
    "[a, b] = fennick (img, labels, 2)",              "fennick:range"
    "[a, b] = fennick (img, labels, -1)",             "fennick:range"
    "[a, b] = fennick (img, labels - 1, 3)",          "fennick:range"
  };
  for k = 1:rows (refusals)
    expect_error (refusals{k, 1}, refusals{k, 2}, "^fennick: ");
  endfor
  printf ("fennick: all checks passed\n");
endfunction
