# The compiled module; spx's public functions normalise their arguments
# before calling it.
import numpy as np
from numpy.typing import NDArray

__version__: str

def korval(image: NDArray[np.generic], n_segments: float, lambda_: float, sigma: float,
           conn8: int) -> NDArray[np.int32]: ...
def pimbrel(image: NDArray[np.uint8], n_segments: int,
            compactness: float) -> tuple[NDArray[np.int32], int]: ...
def fennick(labels: NDArray[np.integer], count: float, count_name: str) -> NDArray[np.float64]: ...
