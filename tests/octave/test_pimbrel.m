## pimbrel in Octave as users call it: argument and output counts, the size
## line, truncation of the count, image classes, shapes, and its outputs
## taken by fennick.
function test_pimbrel (photo_dir)
  photo = imread (fullfile (photo_dir, "coffee.png"));
  img = photo(181:240, 251:330, :);

  ## Count checks come first, in this order, before anything is printed.
  assert (isempty (expect_error ("[a, b] = pimbrel ()", "", "pimbrel: At least one argument is required.")));
  expect_error ("a = pimbrel ()", "", "pimbrel: At least one argument is required.");
  expect_error ("[a, b] = pimbrel (img, 10, 5, 1)", "", "pimbrel: Too many input arguments.");
  nlhs = "pimbrel: Two outputs required, a labels and the number of labels, i.e superpixels.";
  assert (isempty (expect_error ("a = pimbrel (img, 10, 5)", "BRAX:nlhs", nlhs)));
  expect_error ("pimbrel (img, 10, 5)", "BRAX:nlhs", nlhs);
  expect_error ("[a, b, c] = pimbrel (img, 10, 5)", "BRAX:nlhs", nlhs);
  expect_error ("[a, b] = pimbrel (img)", "pimbrel:nargin", "^pimbrel: .*found 1");
  expect_error ("[a, b] = pimbrel (img, 10)", "pimbrel:nargin", "^pimbrel: .*found 2");

  ## Outputs: int32 labels of the image's shape and a 1 x 1 int32 count.
  [labels, count] = pimbrel (img, 40, 10);
  assert (isa (labels, "int32") && isequal (size (labels), [60 80]));
  assert (isa (count, "int32") && isscalar (count) && count > 0);
  assert (min (labels(:)) == 0 && max (labels(:)) < count);
  printed = evalc ("[l, n] = pimbrel (zeros (2, 3, 'uint8'), 1, 1);");
  assert (strcmp (printed, sprintf ("Size = (width= 3 ,height=2 ); Dimension = 1\n")), printed);

  ## The count is truncated toward zero; what has no 32-bit truncation
  ## counts as -2147483648.
  same = @(a, b) isequal (nth_outputs (@pimbrel, a), nth_outputs (@pimbrel, b));
  assert (same ({img, 99.9, 10}, {img, 99, 10}));
  assert (same ({img, -0.5, 10}, {img, 0, 10}));
  assert (same ({img, 3e9, 10}, {img, -2147483648, 10}));
  assert (same ({img, NaN, 10}, {img, -2147483648, 10}));
  assert (same ({img, int16(40), single(10)}, {img, 40, 10}));

  ## One-byte classes give their bytes; a gray image is one channel.
  assert (same ({typecast(img(:), "int8"), 40, 10}, {img(:), 40, 10}));
  assert (same ({reshape(typecast(img(:), "int8"), size(img)), 40, 10}, {img, 40, 10}));
  mask = img(:, :, 1) > 100;
  assert (same ({mask, 12, 1}, {uint8(mask), 12, 1}));
  [gray_labels, gray_count] = pimbrel (img(:, :, 2), 30, 4);
  assert (isequal (size (gray_labels), [60 80]) && gray_count > 0);

  ## 0 rows or columns: empty label maps of that shape and no labels.
  for shape = {[0 7 3], [5 0], [0 0]}
    [l, n] = pimbrel (zeros (shape{1}, "uint8"), 10, 10);
    assert (isa (l, "int32") && isequal (size (l), shape{1}(1:2)) && n == 0);
  endfor

  ## Refusals with pimbrel's identifiers.
  refusals = {
    "[a, b] = pimbrel (double (img), 40, 10)",          "pimbrel:type"
    "[a, b] = pimbrel (img, 'x', 10)",                  "pimbrel:type"
    "[a, b] = pimbrel (img, 40, [])",                   "pimbrel:scalar"
    "[a, b] = pimbrel (zeros (2, 2, 2, 2, 'uint8'), 4, 1)", "pimbrel:size"
    "[a, b] = pimbrel (zeros (65537, 1, 'uint8'), 4, 1)",   "pimbrel:tooLarge"
  };
  for k = 1:rows (refusals)
    expect_error (refusals{k, 1}, refusals{k, 2}, "^pimbrel: ");
  endfor

  ## pimbrel's outputs are fennick's second and third inputs.
  [same_labels, distances] = fennick (img, labels, count);
  assert (isequal (same_labels, labels) && isa (distances, "double"));
  assert (isequal (size (distances), [60 80]) && all (distances(:) >= 0));
  printf ("pimbrel: all checks passed\n");
endfunction

function outputs = nth_outputs (f, args)
  outputs = cell (1, 2);
  evalc ("[outputs{:}] = f (args{:});");
endfunction
