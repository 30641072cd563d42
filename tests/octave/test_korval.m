## korval in Octave as users call it: argument counts and defaults, the
## truncation of counts, the printed lines, classes, sizes and refusals.
function test_korval (photo_dir)
  photo = double (imread (fullfile (photo_dir, "coffee.png")));
  img = photo(101:124, 301:330, :);

  ## Each refused count prints the banner and the syntax lines, and fails
  ## with the longest usage line (Octave drops its final line end).
  usage = "korval: [labels] = korval(image,nC,lambda,sigma,conn8)";
  syntax = sprintf ("Quellane Version 0.2!!!\nSyntax Error!!!\n[labels] = korval(image,nC)\n[labels] = korval(image,nC,lambda,sigma)\n");
  for call = {"korval ()", "korval (img)", "korval (img, 4, 0.5)", "korval (img, 4, 0.5, 5, 1, 0)"}
    assert (strcmp (expect_error (call{1}, "", usage), syntax), "%s printed otherwise", call{1});
  endfor

  ## Defaults, truncation of nC and conn8, and 8- versus 4-connectivity.
  labels = korval (img, 30);
  assert (isa (labels, "double") && isreal (labels) && isequal (size (labels), [24 30]));
  assert (isequal (unique (labels(:))', 0:29));
  assert (isequal (labels, korval (img, 30, 0.5, 5.0, 1)));
  assert (isequal (labels, korval (img, 30, 0.5, 5.0)));
  assert (isequal (labels, korval (img, 30.9)));
  four = korval (img, 30, 0.5, 5.0, 0);
  assert (! isequal (labels, four), "4- and 8-connectivity give the same labels");
  assert (isequal (labels, korval (img, 30, 0.5, 5.0, 1.5)));
  for conn8 = [0.99, 2, -1]
    assert (isequal (four, korval (img, 30, 0.5, 5.0, conn8)), "conn8 %g", conn8);
  endfor
  ## balanceLambda is the truncated nC times lambda.
  assert (isequal (korval (img, 10.9, 0.3, 5), korval (img, 10, 0.3, 5)));

  ## Only the real part of a complex image is used.
  assert (isequal (labels, korval (complex (img, 255 - img), 30)));

  ## No merge when nC reaches the pixel count; one set gives zeros.
  small = img(1:3, 1:4, :);
  assert (isequal (korval (small, 12), reshape (0:11, 4, 3)'));
  assert (isequal (korval (small, 1), zeros (3, 4)));

  ## The size line gives columns, rows, channels; no output still sets ans.
  printed = evalc ("korval (zeros (7, 11, 2), 100);");
  assert (strcmp (printed, sprintf ("Quellane Version 0.2!!!\nSize = ( 11 , 7 ); Dimension = 2\n")), printed);
  korval (small, 12);
  assert (isequal (ans, reshape (0:11, 4, 3)'));

  ## 0 rows or columns: an empty label matrix of that shape.
  assert (isequal (size (korval (zeros (0, 5, 3), 4)), [0 5]));
  assert (isequal (size (korval (zeros (6, 0, 3), 4)), [6 0]));

  ## The historical refusals, without identifier and prefixed by Octave.
  expect_error ("korval (uint8 (img), 4)", "", "korval: Input argument must be of type double.");
  expect_error ("korval (int16 (1), 4)", "", "korval: Input argument must be of type double.");
  expect_error ("korval (img(:, :, 1), 4)", "", "korval: Error:Number of Dimensions is not 3!");
  ## Octave drops a trailing singleton: H x W x 1 is two-dimensional.
  expect_error ("korval (zeros (5, 4, 1), 4)", "", "korval: Error:Number of Dimensions is not 3!");
  expect_error ("korval (zeros (2, 2, 2, 2), 4)", "", "korval: Error:Number of Dimensions is not 3!");

  ## Refusals of the scalars carry korval's identifiers.
  refusals = {
    "korval (img, [])",                "korval:scalar"
    "korval (img, int32 (4))",         "korval:type"
    "korval (img, NaN)",               "korval:range"
    "korval (img, 3e9)",               "korval:range"
    "korval (img, 4, NaN, 5)",         "korval:range"
    "korval (img, 4, 0.5, Inf)",       "korval:range"
    "korval (img, 4, 0.5, 5, [])",     "korval:scalar"
    "korval (img, 4, 0.5, 5, -3e9)",   "korval:range"
    ## Beyond what 32-bit dimensions hold (no elements, so Octave makes it).
    "korval (zeros (3e9, 0, 3), 4)",   "korval:tooLarge"
  };
  for k = 1:rows (refusals)
    expect_error (refusals{k, 1}, refusals{k, 2}, "^korval: ");
  endfor
  ## The bridge refuses a dimension that 32-bit dimensions cannot hold, which
  ## korval could not tell from its low 32 bits (here 5 x 0 x 3).
  expect_error ("korval (zeros (2^32 + 5, 0, 3), 4)", "korval:tooLarge", ...
                "^korval: Dimension 1 of the array is 4294967301; the 32-bit interface holds at most 2147483647");

  printf ("korval: all checks passed\n");
endfunction
